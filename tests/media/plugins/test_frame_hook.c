/* A frame-hook plug-in for the tests. Process writes the fill value given to Configure into the first
 * zero byte of plane 0 and the number of this module's Configure calls so far into the first zero byte of
 * plane 1, so a test sees the order of the hooks and whether they share one loaded module. Release
 * counts into the integer whose address (hexadecimal) is the third argument. Built in variants without
 * Configure, without Process, and with a Configure that fails. */
#include "media/frame_hook_plugin.h"

#include <stdlib.h>

typedef struct HookData
{
    int fill;
    int configureCall;
    int* releases;
} HookData;

static int configureCalls = 0;

static void PutInFirstFree(uint8_t* bytes, int size, int value)
{
    for (int i = 0; i < size; ++i) {
        if (bytes[i] == 0) {
            bytes[i] = (uint8_t)value;
            return;
        }
    }
}

#ifndef HOOK_WITHOUT_CONFIGURE
int Configure(void** context, int argc, char* argv[])
{
#ifdef HOOK_FAILING_CONFIGURE
    (void)context;
    (void)argc;
    (void)argv;
    return 1;
#else
    HookData* data = calloc(1, sizeof *data);
    if (data == NULL)
        return -1;
    data->fill = argc > 1 ? atoi(argv[1]) : 1;
    data->releases = argc > 2 ? (int*)(uintptr_t)strtoull(argv[2], NULL, 16) : NULL;
    data->configureCall = ++configureCalls;
    *context = data;
    return 0;
#endif
}
#endif

#ifndef HOOK_WITHOUT_PROCESS
void Process(void* context, FrameHookPicture* picture, int pixelFormat, int width, int height, int64_t pts)
{
    (void)pixelFormat;
    (void)height;
    (void)pts;
    const HookData* data = context;
    PutInFirstFree(picture->data[0], width, data != NULL ? data->fill : 99);
    if (picture->data[1] != NULL)
        PutInFirstFree(picture->data[1], width, data != NULL ? data->configureCall : 0);
}
#endif

void Release(void* context)
{
    HookData* data = context;
    if (data != NULL && data->releases != NULL)
        ++*data->releases;
    free(data);
}
