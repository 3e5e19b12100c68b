#pragma once
// Run-time errors: one exception type with the error number and description, and the
// "current error" that the error reporter reads inside a trap.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kr {

class VbError : public std::runtime_error {
public:
    VbError(std::int32_t number, std::string description);
    explicit VbError(std::int32_t number);
    std::int32_t number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }

private:
    std::int32_t number_;
    std::string description_;
};

// The standard description of a run-time error number ("Overflow" for 6).
std::string standardDescription(std::int32_t number);

[[noreturn]] void raise(std::int32_t number);
[[noreturn]] void raise(std::int32_t number, const std::string& description);

// Error numbers used across the system.
namespace err {
inline constexpr std::int32_t InvalidArgument = 5;
inline constexpr std::int32_t Overflow = 6;
inline constexpr std::int32_t OutOfMemory = 7;
inline constexpr std::int32_t SubscriptOutOfRange = 9;
inline constexpr std::int32_t DivisionByZero = 11;
inline constexpr std::int32_t TypeMismatch = 13;
inline constexpr std::int32_t BadFileName = 52;
inline constexpr std::int32_t FileNotFound = 53;
inline constexpr std::int32_t FileAlreadyOpen = 55;
inline constexpr std::int32_t DeviceIO = 57;
inline constexpr std::int32_t DiskFull = 61;
inline constexpr std::int32_t PermissionDenied = 70;
inline constexpr std::int32_t PathFileAccess = 75;
inline constexpr std::int32_t PathNotFound = 76;
inline constexpr std::int32_t FormAlreadyShown = 400;
inline constexpr std::int32_t ModalFormShowing = 401;
inline constexpr std::int32_t PrinterError = 482;
inline constexpr std::int32_t DialogCancelled = 32755;
}  // namespace err

// The current error (VB's Err object): set by a trap before it reports.
struct CurrentError {
    std::int32_t number = 0;
    std::string description;
};
CurrentError& currentError();
void setCurrentError(std::int32_t number, std::string description);
void clearCurrentError();

// Turns whatever was thrown into a run-time error with a fitting number; used by traps.
VbError toVbError(std::exception_ptr e);

}  // namespace kr
