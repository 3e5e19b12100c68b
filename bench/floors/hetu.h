/* The personal identity code as the library checks it: 11 characters, capitals, a century
 * sign of -, + or A, and the check character of the nine digits mod 31. */
enum hetu_fault { HETU_OK, HETU_LENGTH, HETU_SMALL, HETU_SIGN, HETU_CHECK };

static enum hetu_fault hetu_fault(const char *h, size_t n) {
    if (n != 11) return HETU_LENGTH;
    for (size_t i = 0; i < n; ++i)
        if (h[i] >= 'a' && h[i] <= 'z') return HETU_SMALL;
    if (h[6] != '-' && h[6] != '+' && h[6] != 'A') return HETU_SIGN;
    if (memcmp(h + 7, "UUUU", 4) == 0) return HETU_OK;
    unsigned v = 0;
    int i;
    for (i = 0; i < 6 && h[i] >= '0' && h[i] <= '9'; ++i) v = v * 10 + (unsigned)(h[i] - '0');
    if (i == 6)
        for (i = 7; i < 10 && h[i] >= '0' && h[i] <= '9'; ++i) v = v * 10 + (unsigned)(h[i] - '0');
    return h[10] == "0123456789ABCDEFHJKLMNPRSTUVWXY"[v % 31] ? HETU_OK : HETU_CHECK;
}
