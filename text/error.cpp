#include "text/error.hpp"

#include <filesystem>
#include <new>
#include <system_error>

namespace kr {

VbError::VbError(std::int32_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

VbError::VbError(std::int32_t number) : VbError(number, standardDescription(number)) {}

std::string standardDescription(std::int32_t number) {
    switch (number) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 94: return "Invalid use of Null";
    case 400: return "Form already displayed; can't show modally";
    case 401: return "Can't show non-modal form when modal form is displayed";
    case 482: return "Printer error";
    case 32755: return "Cancel was selected.";
    default: return "Application-defined or object-defined error";
    }
}

void raise(std::int32_t number) { throw VbError(number); }
void raise(std::int32_t number, const std::string& description) { throw VbError(number, description); }

CurrentError& currentError() {
    static CurrentError current;
    return current;
}

void setCurrentError(std::int32_t number, std::string description) {
    currentError().number = number;
    currentError().description = std::move(description);
}

void clearCurrentError() { setCurrentError(0, {}); }

namespace {
std::int32_t numberForErrc(const std::error_code& ec) {
    using std::errc;
    if (ec == errc::no_such_file_or_directory) return err::FileNotFound;
    if (ec == errc::not_a_directory) return err::PathNotFound;
    if (ec == errc::permission_denied || ec == errc::operation_not_permitted ||
        ec == errc::read_only_file_system)
        return err::PermissionDenied;
    if (ec == errc::no_space_on_device || ec == errc::file_too_large) return err::DiskFull;
    if (ec == errc::is_a_directory) return err::PathFileAccess;
    if (ec == errc::filename_too_long || ec == errc::invalid_argument) return err::BadFileName;
    if (ec == errc::io_error) return err::DeviceIO;
    return err::PathFileAccess;
}
}  // namespace

VbError toVbError(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const VbError& v) {
        return v;
    } catch (const std::bad_alloc&) {
        return VbError(err::OutOfMemory);
    } catch (const std::filesystem::filesystem_error& f) {
        return VbError(numberForErrc(f.code()));
    } catch (const std::system_error& s) {
        return VbError(numberForErrc(s.code()));
    } catch (const std::overflow_error&) {
        return VbError(err::Overflow);
    } catch (const std::out_of_range&) {
        return VbError(err::SubscriptOutOfRange);
    } catch (const std::invalid_argument&) {
        return VbError(err::InvalidArgument);
    } catch (const std::exception& x) {
        return VbError(err::InvalidArgument, x.what());
    } catch (...) {
        return VbError(err::InvalidArgument);
    }
}

}  // namespace kr
