/* The floor of a batch command: a plain C reader that does the command's check on each line
 * (fgets, the line end cut, the same algorithm as the library) and writes the same result
 * lines into one output buffer. Exit status as the tool's: 0 when every answer is good. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char out_buf[1 << 20];
static size_t out_len;
static int all_good = 1;

static void put(const char *s, size_t n) {
    if (out_len + n > sizeof out_buf) {
        fwrite(out_buf, 1, out_len, stdout);
        out_len = 0;
    }
    memcpy(out_buf + out_len, s, n);
    out_len += n;
}
__attribute__((unused)) static void put_s(const char *s) { put(s, strlen(s)); }
__attribute__((unused)) static void put_c(char c) { put(&c, 1); }
__attribute__((unused)) static void put_bool(int ok) {
    put_s(ok ? "true\n" : "false\n");
    if (!ok) all_good = 0;
}

static void one(char *s, size_t n);

int main(int argc, char **argv) {
    static char line[65600];
    (void)argc;
    (void)argv;
    while (fgets(line, sizeof line, stdin)) {
        size_t n = strlen(line);
        if (n && line[n - 1] == '\n') line[--n] = 0;
        if (n && line[n - 1] == '\r') line[--n] = 0;
        one(line, n);
    }
    fwrite(out_buf, 1, out_len, stdout);
    return all_good ? 0 : 1;
}
