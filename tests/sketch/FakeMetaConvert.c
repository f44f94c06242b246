/* A stand-in for the outside diagram converter. FAKE_METACONVERT chooses what it does:
   unset: writes sketch text naming the source's size and the scale, and returns 1;
   "fail": returns 0; "silent": returns 1 and writes nothing; "garbage": returns 1 and writes
   text that is no sketch. Each call appends "scale size" to the file FAKE_METACONVERT_LOG. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static long sizeOf(const char *file)
{
    FILE *f = fopen(file, "rb");
    long n = -1;
    if (!f)
        return -1;
    if (fseek(f, 0, SEEK_END) == 0)
        n = ftell(f);
    fclose(f);
    return n;
}

int CONVERT_META_TO_INI(const char *source, const char *target, int scale)
{
    const char *mode = getenv("FAKE_METACONVERT");
    const char *log = getenv("FAKE_METACONVERT_LOG");
    const long size = sizeOf(source);
    FILE *out;
    if (log) {
        FILE *l = fopen(log, "a");
        if (l) {
            fprintf(l, "%d %ld\n", scale, size);
            fclose(l);
        }
    }
    if (mode && strcmp(mode, "fail") == 0)
        return 0;
    if (mode && strcmp(mode, "silent") == 0)
        return 1;
    out = fopen(target, "wb");
    if (!out)
        return 0;
    if (mode && strcmp(mode, "garbage") == 0)
        fputs("converted, sort of\r\n", out);
    else
        fprintf(out,
                "[Canvas]\r\nVirtualSize=480\r\nCurrentText=from %ld bytes at scale %d\r\n\r\n"
                "[0]\r\nObjType=2\r\nPenStyle=psSolid\r\nRealPtsX1=48\r\nRealPtsY1=48\r\n"
                "RealPtsX2=432\r\nRealPtsY2=288\r\n\r\n[1]\r\nObjType=-1\r\n\r\n",
                size, scale);
    fclose(out);
    return 1;
}
