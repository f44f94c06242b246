/* Dumps a table file as pxlib decodes it, one record per line, fields separated by tabs:
 * "<null>" for null, integers in decimal (dates as day numbers, times in ms), floating
 * values with 17 digits, logicals as True/False, BCD as pxlib's text, bytes in hex, alpha
 * with bytes outside 0x20..0x7E (and the backslash) as \xNN. Blob fields print "<blob>".
 * The first line is "records N fields F".
 *   pxoracle TABLE.DB            data records
 *   pxoracle --index TABLE.PX    index entries (key fields, then the three shorts) */
#include <paradox.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void quiet(pxdoc_t *p, int type, const char *msg, void *data)
{
    (void)p; (void)type; (void)data;
    fprintf(stderr, "pxlib: %s\n", msg);
}

static void put_escaped(const char *s, int n)
{
    for (int i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)s[i];
        if (c >= 0x20 && c < 0x7F && c != '\\')
            putchar(c);
        else
            printf("\\x%02X", c);
    }
}

int main(int argc, char **argv)
{
    int index = argc > 2 && strcmp(argv[1], "--index") == 0;
    const char *path = argv[argc - 1];
    if (argc < 2)
        return 2;
    pxdoc_t *doc = PX_new2(quiet, NULL, NULL, NULL);
    if (!doc || PX_open_file(doc, path) < 0) {
        fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }
    int nrec = PX_get_num_records(doc);
    int nf = PX_get_num_fields(doc);
    pxfield_t *fields = PX_get_fields(doc);
    int recsize = PX_get_recordsize(doc);
    printf("records %d fields %d\n", nrec, nf);
    char *data = malloc((size_t)recsize + 16);
    for (int r = 0; r < nrec; ++r) {
        if (!PX_get_record(doc, r, data)) {
            fprintf(stderr, "cannot read record %d\n", r);
            if (index) {
                /* Index files: pxlib follows one block chain; report what it reached. */
                printf("stopped at %d\n", r);
                break;
            }
            return 1;
        }
        int off = 0;
        for (int i = 0; i < nf; ++i) {
            pxfield_t *f = &fields[i];
            char *p = data + off;
            if (i)
                putchar('\t');
            switch (f->px_ftype) {
            case pxfAlpha: {
                char *s = NULL;
                if (PX_get_data_alpha(doc, p, f->px_flen, &s) > 0 && s) {
                    put_escaped(s, (int)strlen(s));
                    doc->free(doc, s);
                } else
                    printf("<null>");
                break;
            }
            case pxfDate: case pxfLong: case pxfTime: case pxfAutoInc: {
                long v = 0;
                if (PX_get_data_long(doc, p, 4, &v) > 0)
                    printf("%ld", v);
                else
                    printf("<null>");
                break;
            }
            case pxfShort: {
                short v = 0;
                if (PX_get_data_short(doc, p, 2, &v) > 0)
                    printf("%d", v);
                else
                    printf("<null>");
                break;
            }
            case pxfNumber: case pxfCurrency: case pxfTimestamp: {
                double v = 0;
                if (PX_get_data_double(doc, p, 8, &v) > 0)
                    printf("%.17g", v);
                else
                    printf("<null>");
                break;
            }
            case pxfLogical: {
                char v = 0;
                if (PX_get_data_byte(doc, p, 1, &v) > 0)
                    printf(v ? "True" : "False");
                else
                    printf("<null>");
                break;
            }
            case pxfBCD: {
                char *s = NULL;
                if (PX_get_data_bcd(doc, (unsigned char *)p, f->px_fdc, &s) > 0 && s) {
                    printf("%s", s);
                    doc->free(doc, s);
                } else
                    printf("<null>");
                break;
            }
            case pxfBytes: {
                char *s = NULL;
                if (PX_get_data_bytes(doc, p, f->px_flen, &s) > 0 && s) {
                    for (int k = 0; k < f->px_flen; ++k)
                        printf("%02X", (unsigned char)s[k]);
                    doc->free(doc, s);
                } else
                    printf("<null>");
                break;
            }
            default:
                printf("<blob>");
            }
            off += f->px_flen;
        }
        if (index) {
            for (int k = 0; k < 3; ++k) {
                short v = 0;
                PX_get_data_short(doc, data + off + 2 * k, 2, &v);
                printf("\t%d", v);
            }
        }
        putchar('\n');
    }
    free(data);
    PX_close(doc);
    PX_delete(doc);
    return 0;
}
