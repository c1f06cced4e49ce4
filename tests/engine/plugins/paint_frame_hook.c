/* A frame-hook plug-in for the conversion tests: Process paints the top quarter of plane 0 with the
 * value given to Configure, so a test sees in the output that the plug-in ran on every picture. */
#include "media/frame_hook_plugin.h"

#include <stdlib.h>
#include <string.h>

int Configure(void** context, int argc, char* argv[])
{
    int* value = malloc(sizeof *value);
    if (value == NULL)
        return -1;
    *value = argc > 1 ? atoi(argv[1]) : 235;
    *context = value;
    return 0;
}

void Process(void* context, FrameHookPicture* picture, int pixelFormat, int width, int height, int64_t pts)
{
    (void)pixelFormat;
    (void)pts;
    const int* value = context;
    for (int y = 0; y < height / 4; ++y)
        memset(picture->data[0] + y * picture->linesize[0], *value, (size_t)width);
}

void Release(void* context)
{
    free(context);
}
