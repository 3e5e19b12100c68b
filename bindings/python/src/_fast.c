/*
 * kuvero._fast: the checks of numbers as typed, called from Python without ctypes. A ctypes
 * call costs about a microsecond before the library is reached; this module spends a few tens
 * of nanoseconds, and takes a whole list of numbers into the library in one call.
 *
 * It links against nothing but Python's stable ABI: kuvero._c loads libkuvero.so.1 (it alone
 * knows where the library lies) and hands the addresses of the three functions over with
 * bind(), together with the function that turns a status into the module's exception.
 */
#define Py_LIMITED_API 0x030A0000
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

typedef int (*check_fn)(int kind, const char* number, int* fault, char** compact);
typedef int (*check_many_fn)(int kind, const char* numbers, size_t size, unsigned char* faults, size_t count);
typedef void (*free_fn)(void* p);

static check_fn check_one;
static check_many_fn check_many;
static free_fn library_free;
static PyObject* raise_status; /* raise_status(status): raises the library's error */

/* kuvero_fault: a text that is no number text at all is a number in no valid format. */
enum { FAULT_NONE = 0, FAULT_FORMAT = 1 };

/* The library's status as the module's exception; -1 always, with the exception set. */
static int failed(int status) {
    PyObject* r = PyObject_CallFunction(raise_status, "i", status);
    Py_XDECREF(r);
    if (!PyErr_Occurred()) PyErr_Format(PyExc_RuntimeError, "the library answered status %d", status);
    return -1;
}

/* No NUL inside: the library would see a shorter text than was given. A loop, not memchr: the
 * texts are a few dozen bytes at most, too short for a library call to pay off. */
static int without_nul(const char* text, Py_ssize_t size) {
    Py_ssize_t i;
    for (i = 0; i < size; ++i)
        if (!text[i]) return 0;
    return 1;
}

/* The UTF-8 of a str: 1 with *text and *size, 0 for an object that is no number text (not a
 * str, a NUL inside, a lone surrogate), -1 on an error to pass on. */
static int utf8_of(PyObject* o, const char** text, Py_ssize_t* size) {
    if (!PyUnicode_Check(o)) return 0;
    *text = PyUnicode_AsUTF8AndSize(o, size);
    if (!*text) {
        if (!PyErr_ExceptionMatches(PyExc_UnicodeError)) return -1;
        PyErr_Clear();
        return 0;
    }
    return without_nul(*text, *size);
}

static int ready(void) {
    if (check_one) return 1;
    PyErr_SetString(PyExc_RuntimeError, "kuvero._fast is not bound to the library");
    return 0;
}

static int kind_of(PyObject* o, int* kind) {
    long k = PyLong_AsLong(o);
    if (k == -1 && PyErr_Occurred()) return 0;
    *kind = (int)k;
    return 1;
}

/* The fault of one number, and its compact form when compact is not NULL (a new str, or None
 * for an object that is no text). -1 on an error. The library runs without the GIL: it may be
 * busy with another thread's call that waits for Python (a question handler). */
static int fault_of(int kind, PyObject* number, PyObject** compact) {
    const char* text;
    Py_ssize_t size;
    int fault = FAULT_NONE, status;
    char* out = NULL;
    const int t = utf8_of(number, &text, &size);
    if (t < 0) return -1;
    if (t == 0) {
        if (compact) *compact = Py_NewRef(Py_None);
        return FAULT_FORMAT;
    }
    Py_BEGIN_ALLOW_THREADS
    status = check_one(kind, text, &fault, compact ? &out : NULL);
    Py_END_ALLOW_THREADS
    if (status != 0) return failed(status);
    if (compact) {
        *compact = PyUnicode_FromString(out ? out : "");
        library_free(out);
        if (!*compact) return -1;
    }
    return fault;
}

static PyObject* fast_bind(PyObject* self, PyObject* args) {
    unsigned long long one, many, release;
    PyObject* raiser;
    if (!PyArg_ParseTuple(args, "KKKO:bind", &one, &many, &release, &raiser)) return NULL;
    if (!one || !many || !release || !PyCallable_Check(raiser)) {
        PyErr_SetString(PyExc_ValueError, "bind() takes three function addresses and a callable");
        return NULL;
    }
    check_one = (check_fn)(uintptr_t)one;
    check_many = (check_many_fn)(uintptr_t)many;
    library_free = (free_fn)(uintptr_t)release;
    Py_XDECREF(raise_status);
    raise_status = Py_NewRef(raiser);
    Py_RETURN_NONE;
}

static PyObject* fast_is_valid(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
    int kind, fault;
    if (nargs != 2) {
        PyErr_SetString(PyExc_TypeError, "is_valid(kind, number)");
        return NULL;
    }
    if (!ready() || !kind_of(args[0], &kind)) return NULL;
    fault = fault_of(kind, args[1], NULL);
    if (fault < 0) return NULL;
    return PyBool_FromLong(fault == FAULT_NONE);
}

static PyObject* fast_check(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
    int kind, fault;
    PyObject* compact = NULL;
    PyObject* result;
    if (nargs != 2) {
        PyErr_SetString(PyExc_TypeError, "check(kind, number)");
        return NULL;
    }
    if (!ready() || !kind_of(args[0], &kind)) return NULL;
    fault = fault_of(kind, args[1], &compact);
    if (fault < 0) return NULL;
    result = Py_BuildValue("(iN)", fault, compact);
    return result;
}

/* The faults of every number of an iterable (as_bool: whether each is valid), through one call
 * of the library: the numbers' UTF-8 one after another, each ended by a NUL. An item that is no
 * number text goes in as the empty text and comes out as FAULT_FORMAT. */
static PyObject* faults_of(int kind, PyObject* iterable, int as_bool) {
    PyObject* items = (PyList_CheckExact(iterable) || PyTuple_CheckExact(iterable)) ? Py_NewRef(iterable)
                                                                                   : PySequence_List(iterable);
    PyObject* result = NULL;
    unsigned char* faults = NULL;
    unsigned char* none = NULL; /* 1 for an item that is no number text */
    char* buffer = NULL;
    size_t capacity = 0, at = 0;
    Py_ssize_t n, i;
    int status;
    if (!items) return NULL;
    n = PyList_Check(items) ? PyList_Size(items) : PyTuple_Size(items);
    faults = PyMem_Malloc((size_t)(n ? n : 1));
    none = PyMem_Malloc((size_t)(n ? n : 1));
    if (!faults || !none) {
        PyErr_NoMemory();
        goto done;
    }
    /* Copied while the GIL is held: once the library runs, no str is read any more. */
    for (i = 0; i < n; ++i) {
        const char* text;
        Py_ssize_t size;
        const int t = utf8_of(PyList_Check(items) ? PyList_GetItem(items, i) : PyTuple_GetItem(items, i), &text, &size);
        if (t < 0) goto done;
        if (t == 0) size = 0;
        none[i] = t == 0;
        if (at + (size_t)size + 1 > capacity) {
            char* bigger;
            capacity = (at + (size_t)size + 1) * 2;
            bigger = PyMem_Realloc(buffer, capacity);
            if (!bigger) {
                PyErr_NoMemory();
                goto done;
            }
            buffer = bigger;
        }
        if (size) memcpy(buffer + at, text, (size_t)size);
        at += (size_t)size;
        buffer[at++] = '\0';
    }
    Py_BEGIN_ALLOW_THREADS
    status = check_many(kind, buffer, at, faults, (size_t)n);
    Py_END_ALLOW_THREADS
    if (status != 0) {
        failed(status);
        goto done;
    }
    result = PyList_New(n);
    if (!result) goto done;
    for (i = 0; i < n; ++i) {
        const int fault = none[i] ? FAULT_FORMAT : faults[i];
        PyObject* item = as_bool ? PyBool_FromLong(fault == FAULT_NONE) : PyLong_FromLong(fault);
        if (!item) {
            Py_CLEAR(result);
            goto done;
        }
        PyList_SetItem(result, i, item);
    }
done:
    PyMem_Free(buffer);
    PyMem_Free(none);
    PyMem_Free(faults);
    Py_DECREF(items);
    return result;
}

static PyObject* fast_is_valid_many(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
    int kind;
    if (nargs != 2) {
        PyErr_SetString(PyExc_TypeError, "is_valid_many(kind, numbers)");
        return NULL;
    }
    if (!ready() || !kind_of(args[0], &kind)) return NULL;
    return faults_of(kind, args[1], 1);
}

static PyObject* fast_check_many(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
    int kind;
    if (nargs != 2) {
        PyErr_SetString(PyExc_TypeError, "check_many(kind, numbers)");
        return NULL;
    }
    if (!ready() || !kind_of(args[0], &kind)) return NULL;
    return faults_of(kind, args[1], 0);
}

static PyMethodDef methods[] = {
    {"bind", fast_bind, METH_VARARGS,
     "bind(check, check_many, free, raise_status): the library's kuvero_number_check,\n"
     "kuvero_number_check_many and kuvero_free by address, and the callable that raises a status."},
    {"is_valid", (PyCFunction)(void (*)(void))fast_is_valid, METH_FASTCALL,
     "is_valid(kind, number): True for a valid number of the kind; False for anything else."},
    {"check", (PyCFunction)(void (*)(void))fast_check, METH_FASTCALL,
     "check(kind, number): (fault, compact form); compact form None for an object that is no text."},
    {"is_valid_many", (PyCFunction)(void (*)(void))fast_is_valid_many, METH_FASTCALL,
     "is_valid_many(kind, numbers): is_valid of each, in one call of the library."},
    {"check_many", (PyCFunction)(void (*)(void))fast_check_many, METH_FASTCALL,
     "check_many(kind, numbers): the fault of each, in one call of the library."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {
    PyModuleDef_HEAD_INIT, "kuvero._fast", "The checks of numbers as typed, without ctypes.", -1, methods,
    NULL, NULL, NULL, NULL,
};

PyMODINIT_FUNC PyInit__fast(void) { return PyModule_Create(&module); }
