// A private file on Windows (PrivateFile.h): made with a protected DACL that grants
// this user alone, under a temporary name, then moved to its name without replacing.

#include "fs/PrivateFile.h"

#include "core/SystemError.h"
#include "fs/Win32.h"

#include <aclapi.h>
#include <cerrno>
#include <optional>
#include <vector>

namespace plavun::fs {

namespace {

// A security descriptor whose DACL (protected from what the folder hands down) grants
// this process's user full access and nobody else anything.
class OwnerOnly {
public:
    OwnerOnly() {
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
            return;
        }
        // The first call has no buffer, so it fails and only reports the size needed, since a SID
        // varies in length.
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user_.resize(size);
        const bool got =
            size != 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size) != 0;
        CloseHandle(token);
        if (!got) {
            return;
        }
        // The SID lies inside user_, so that buffer must stay as it is until AddAccessAllowedAce
        // has copied the SID into the ACL.
        const PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        // The ACE structure already counts the first four bytes of the SID, so the sum is four
        // more than needed: a 28-byte SID gives 8 + 12 + 28 = 48 where 44 would do.
        acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
        auto* acl = reinterpret_cast<PACL>(acl_.data());
        // Each step needs the one before, and the first failure leaves ok_ false. The protected
        // flag keeps the folder's inheritable entries from being added to the one granted here.
        ok_ = InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) != 0 &&
              AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, sid) != 0 &&
              InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) != 0 &&
              SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) != 0 &&
              SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED) != 0;
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = &descriptor_;
        attributes_.bInheritHandle = FALSE;
    }
    // A copy's descriptor and attributes would still point into the object copied from.
    OwnerOnly(const OwnerOnly&) = delete;
    OwnerOnly& operator=(const OwnerOnly&) = delete;

    // Null when the descriptor could not be made.
    SECURITY_ATTRIBUTES* Attributes() { return ok_ ? &attributes_ : nullptr; }

private:
    std::vector<unsigned char> user_;
    std::vector<unsigned char> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
    bool ok_ = false;
};

} // namespace

Result<void> CreatePrivateFile(const std::string& path, std::string_view bytes) {
    const std::optional<std::wstring> wide = win::ExtendedPath(path);
    if (!wide) {
        return ErrnoFailure(EINVAL);
    }
    const std::wstring temporary = *wide + L".new-" + std::to_wstring(GetCurrentProcessId());
    DeleteFileW(temporary.c_str()); // left by a killed run of this same process number
    OwnerOnly security;
    if (security.Attributes() == nullptr) {
        return ErrnoFailure(EACCES);
    }
    // CREATE_NEW fails if the name still exists, which matters because the security attributes
    // apply only to a file being created.
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, security.Attributes(),
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Win32Failure(GetLastError());
    }
    DWORD put = 0;
    // The flush comes before the move, so that the final name does not appear ahead of its data.
    const bool written =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) != 0 &&
        put == bytes.size() && FlushFileBuffers(file) != 0;
    // Taken before CloseHandle and DeleteFileW, which may overwrite the thread's last error.
    const DWORD writeError = written ? 0 : GetLastError();
    // The handle shares nothing, so the file can be neither deleted nor moved until it is closed.
    CloseHandle(file);
    if (!written) {
        DeleteFileW(temporary.c_str());
        return Win32Failure(writeError);
    }
    // Without the replace flag this fails when the name is taken, leaving the file there
    // untouched.
    if (MoveFileExW(temporary.c_str(), wide->c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        return Win32Failure(error);
    }
    return {};
}

Result<std::string> ReadPrivateFile(const std::string& path, std::size_t limit) {
    const std::optional<std::wstring> wide = win::ExtendedPath(path);
    if (!wide) {
        return ErrnoFailure(EINVAL);
    }
    const HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Win32Failure(GetLastError());
    }
    // One byte beyond the limit tells a full file from one too long: with a limit of 100, reading
    // 100 bytes passes and 101 gives EFBIG.
    std::string contents(limit + 1, '\0');
    DWORD got = 0;
    const bool read =
        ReadFile(file, contents.data(), static_cast<DWORD>(contents.size()), &got, nullptr) != 0;
    const DWORD error = read ? 0 : GetLastError();
    CloseHandle(file);
    if (!read) {
        return Win32Failure(error);
    }
    if (got > limit) {
        return ErrnoFailure(EFBIG);
    }
    // Drops the unused zero bytes; an empty file gives an empty string, not an error.
    contents.resize(got);
    return contents;
}

} // namespace plavun::fs
