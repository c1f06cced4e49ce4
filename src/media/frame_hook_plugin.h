/* The interface of a frame-hook plug-in: a shared object with the C entry points "Configure" (optional
 * when it takes no arguments), "Process" (required) and "Release" (optional). Plug-ins include this file. */
#ifndef VARNO_FRAME_HOOK_PLUGIN_H
#define VARNO_FRAME_HOOK_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One picture: up to four planes with their line sizes in bytes. */
typedef struct FrameHookPicture
{
    uint8_t* data[4];
    int linesize[4];
} FrameHookPicture;

/* argv[0] is the plug-in's file name; returns 0 on success and sets *context to the plug-in's data. */
typedef int (*FrameHookConfigure)(void** context, int argc, char* argv[]);
/* Called for every picture; pixelFormat is the media library's pixel format number. */
typedef void (*FrameHookProcess)(void* context, FrameHookPicture* picture, int pixelFormat, int width,
                                 int height, int64_t pts);
/* Called once when the hook list is released. */
typedef void (*FrameHookRelease)(void* context);

#ifdef __cplusplus
}
#endif

#endif
