"""A status's text comes from the C library itself: one table for C and Python."""
import ctypes
import unittest

from kuvero import _c


class StatusTexts(unittest.TestCase):
    def test_every_status_is_named_by_the_library(self):
        lib = _c.lib
        lib.kuvero_status_text.restype = ctypes.c_char_p
        for status in (_c.REPORTED, _c.WARNED, _c.FAILED, _c.INVALID_ARGUMENT, _c.NO_MEMORY, _c.WRONG_ORDER,
                       _c.UNANSWERED, _c.NEEDS_WINDOW, 12345):
            with self.subTest(status=status):
                own = lib.kuvero_status_text(status).decode()
                self.assertEqual(_c.status_text(status), own)
                self.assertIn(own, str(_c.KuveroError(status, 0, "", 0)))
        self.assertEqual(_c.status_text(12345), "unknown status")


if __name__ == "__main__":
    unittest.main()
