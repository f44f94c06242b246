/* Stand-in for the two outside libraries of the upload roads, built twice under their names
 * (libEDS_Encrypt.so, libWirelink.so) beside the test binary, where the loader looks.
 * Each call is written to the file named by UPLOAD_STANDIN_LOG, one line per call, so a test
 * sees what it was handed. With UPLOAD_STANDIN_FAIL set, Encrypt_EDS reports failure and leaves
 * the file alone. "Encryption" is a marker line and every byte xor 0x5A. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static void logCall(const char *line)
{
    const char *name = getenv("UPLOAD_STANDIN_LOG");
    FILE *log;
    if (!name)
        return;
    log = fopen(name, "ab");
    if (!log)
        return;
    fputs(line, log);
    fputc('\n', log);
    fclose(log);
}

int32_t Encrypt_EDS(const char *path)
{
    char line[4200];
    FILE *file;
    long size, i;
    unsigned char *bytes;
    snprintf(line, sizeof line, "Encrypt_EDS %s", path);
    logCall(line);
    if (getenv("UPLOAD_STANDIN_FAIL"))
        return 0;
    file = fopen(path, "rb");
    if (!file)
        return 0;
    fseek(file, 0, SEEK_END);
    size = ftell(file);
    fseek(file, 0, SEEK_SET);
    bytes = malloc(size > 0 ? (size_t)size : 1);
    if (!bytes || fread(bytes, 1, (size_t)size, file) != (size_t)size) {
        free(bytes);
        fclose(file);
        return 0;
    }
    fclose(file);
    file = fopen(path, "wb");
    if (!file) {
        free(bytes);
        return 0;
    }
    fputs("STANDIN-ENCRYPTED\n", file);
    for (i = 0; i < size; ++i)
        fputc(bytes[i] ^ 0x5A, file);
    free(bytes);
    return fclose(file) == 0 ? 1 : 0;
}

int32_t Upload_Wirelink(void *window, int32_t userId, int32_t userLevel, const char *userSection)
{
    char line[512];
    (void)window;
    snprintf(line, sizeof line, "Upload_Wirelink %d %d %s", (int)userId, (int)userLevel,
             userSection ? userSection : "(null)");
    logCall(line);
    return 1;
}
