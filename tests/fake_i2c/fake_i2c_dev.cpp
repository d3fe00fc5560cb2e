// SPDX-License-Identifier: GPL-3.0-or-later
// LD_PRELOAD shim: one /dev/i2c-N that exists only in this process, with the simulated
// selector on its bus. The real programs (tuner-cli, the panel, i2c-tools) run unchanged and
// make their real system calls; only those on the one path named by FAKE_I2C_DEVICE, and on
// the files opened from it, are answered here (by FakeI2cDevice). Everything else goes to the
// C library, found with dlsym(RTLD_NEXT). docs/fake-i2c-dev.md says how to use it.
//
// Entry points: a program built with g++ -O2 on Debian 12 calls open, openat, stat, lstat,
// fstatat and access; with -D_FILE_OFFSET_BITS=64 their "64" forms; with _FORTIFY_SOURCE and
// open flags not known at compile time, __open_2 (and __open64_2, __openat_2, __openat64_2).
// Qt asks statx. The __xstat family is only called by programs linked against a glibc older
// than 2.33, so it is not faked. i2c-tools calls just open, ioctl and close.
//
// An open of the fake path gives a real descriptor on /dev/null, opened with the caller's
// access mode and flags, so close, fcntl, fstat (a character device) and poll all work on it.
// dup() of it is not followed: the copy is an ordinary /dev/null.

#include "tests/fake_i2c/fake_i2c_device.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#define SHIM_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
int __open_2(const char *path, int flags);
int __open64_2(const char *path, int flags);
int __openat_2(int dirfd, const char *path, int flags);
int __openat64_2(int dirfd, const char *path, int flags);
}

namespace {

// Major number of i2c-dev's character devices; the minor is the bus number.
constexpr unsigned I2cDevMajor = 89;

template <typename F> F Real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct Shim
{
    std::mutex mutex;
    FakeI2cConfig config = FakeI2cConfig::FromEnvironment();
    std::unique_ptr<FakeI2cDevice> device; // made at the first open of the fake path
    std::map<int, std::uint16_t> files;    // descriptors open on it, with their I2C_SLAVE
    std::atomic<int> openFiles{0};         // so other descriptors skip the lock
};

// Never destroyed: atexit handlers and other threads may still close descriptors while the
// program's static objects go away.
Shim &State()
{
    static Shim *shim = new Shim;
    return *shim;
}

bool IsFakePath(const char *path)
{
    const std::string &device = State().config.device;
    return path != nullptr && !device.empty() && device == path;
}

bool NeedsMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

int Fail(int err)
{
    errno = err;
    return -1;
}

int OpenFake(int flags)
{
    Shim &s = State();
    std::lock_guard lock(s.mutex);
    if (!s.device)
        s.device = std::make_unique<FakeI2cDevice>(s.config);
    if (s.device->lost())
        return Fail(ENOENT); // an unplugged adapter's node is gone
    static const auto realOpen = Real<int (*)(const char *, int, ...)>("open");
    const int fd = realOpen("/dev/null", flags & (O_ACCMODE | O_CLOEXEC | O_NONBLOCK));
    if (fd >= 0) {
        s.files[fd] = 0;
        ++s.openFiles;
    }
    return fd;
}

// Runs f on the fake device, its result into result, when fd is open on it; false when fd is
// any other file.
template <typename F> bool OnFakeFile(int fd, long &result, F f)
{
    Shim &s = State();
    if (s.openFiles.load() == 0)
        return false;
    std::lock_guard lock(s.mutex);
    const auto it = s.files.find(fd);
    if (it == s.files.end())
        return false;
    result = f(*s.device, it->second);
    return true;
}

// The bus number at the end of the path ("/dev/i2c-77" gives 77).
unsigned BusNumber(const std::string &path)
{
    const auto digits = path.find_last_not_of("0123456789") + 1;
    return digits < path.size() ? static_cast<unsigned>(std::stoul(path.substr(digits))) : 0;
}

bool FakeNodeGone()
{
    Shim &s = State();
    std::lock_guard lock(s.mutex);
    return s.device && s.device->lost();
}

// A character device of i2c-dev, described as /dev/null is (owner, times) with the mode and
// device number of /dev/i2c-N.
template <typename Stat> int FakeStat(int (*realStat)(const char *, Stat *), Stat *st)
{
    if (FakeNodeGone())
        return Fail(ENOENT);
    if (realStat("/dev/null", st) != 0)
        return -1;
    st->st_mode = S_IFCHR | 0660;
    st->st_rdev = makedev(I2cDevMajor, BusNumber(State().config.device));
    return 0;
}

int Result(long r)
{
    if (r < 0)
        return Fail(static_cast<int>(-r));
    return static_cast<int>(r);
}

template <typename Real> int OpenOrPass(const char *path, int flags, va_list ap, Real real)
{
    if (IsFakePath(path))
        return OpenFake(flags);
    const mode_t mode = NeedsMode(flags) ? static_cast<mode_t>(va_arg(ap, unsigned)) : 0;
    return real(mode);
}

} // namespace

SHIM_EXPORT int open(const char *path, int flags, ...)
{
    static const auto real = Real<int (*)(const char *, int, ...)>("open");
    va_list ap;
    va_start(ap, flags);
    const int r = OpenOrPass(path, flags, ap, [&](mode_t m) { return real(path, flags, m); });
    va_end(ap);
    return r;
}

SHIM_EXPORT int open64(const char *path, int flags, ...)
{
    static const auto real = Real<int (*)(const char *, int, ...)>("open64");
    va_list ap;
    va_start(ap, flags);
    const int r = OpenOrPass(path, flags, ap, [&](mode_t m) { return real(path, flags, m); });
    va_end(ap);
    return r;
}

SHIM_EXPORT int openat(int dirfd, const char *path, int flags, ...)
{
    static const auto real = Real<int (*)(int, const char *, int, ...)>("openat");
    va_list ap;
    va_start(ap, flags);
    const int r =
        OpenOrPass(path, flags, ap, [&](mode_t m) { return real(dirfd, path, flags, m); });
    va_end(ap);
    return r;
}

SHIM_EXPORT int openat64(int dirfd, const char *path, int flags, ...)
{
    static const auto real = Real<int (*)(int, const char *, int, ...)>("openat64");
    va_list ap;
    va_start(ap, flags);
    const int r =
        OpenOrPass(path, flags, ap, [&](mode_t m) { return real(dirfd, path, flags, m); });
    va_end(ap);
    return r;
}

SHIM_EXPORT int __open_2(const char *path, int flags)
{
    static const auto real = Real<int (*)(const char *, int)>("__open_2");
    return IsFakePath(path) ? OpenFake(flags) : real(path, flags);
}

SHIM_EXPORT int __open64_2(const char *path, int flags)
{
    static const auto real = Real<int (*)(const char *, int)>("__open64_2");
    return IsFakePath(path) ? OpenFake(flags) : real(path, flags);
}

SHIM_EXPORT int __openat_2(int dirfd, const char *path, int flags)
{
    static const auto real = Real<int (*)(int, const char *, int)>("__openat_2");
    return IsFakePath(path) ? OpenFake(flags) : real(dirfd, path, flags);
}

SHIM_EXPORT int __openat64_2(int dirfd, const char *path, int flags)
{
    static const auto real = Real<int (*)(int, const char *, int)>("__openat64_2");
    return IsFakePath(path) ? OpenFake(flags) : real(dirfd, path, flags);
}

SHIM_EXPORT int close(int fd)
{
    static const auto real = Real<int (*)(int)>("close");
    Shim &s = State();
    if (s.openFiles.load() > 0) {
        std::lock_guard lock(s.mutex);
        if (s.files.erase(fd) != 0)
            --s.openFiles;
    }
    return real(fd);
}

SHIM_EXPORT int ioctl(int fd, unsigned long request, ...)
{
    static const auto real = Real<int (*)(int, unsigned long, ...)>("ioctl");
    va_list ap;
    va_start(ap, request);
    const unsigned long arg = va_arg(ap, unsigned long); // every i2c-dev argument fits in one
    va_end(ap);
    long r = 0;
    if (OnFakeFile(fd, r, [&](FakeI2cDevice &d, std::uint16_t &slave) {
            return d.Ioctl(slave, request, arg);
        }))
        return Result(r);
    return real(fd, request, arg);
}

SHIM_EXPORT ssize_t read(int fd, void *buffer, size_t count)
{
    static const auto real = Real<ssize_t (*)(int, void *, size_t)>("read");
    long r = 0;
    if (OnFakeFile(fd, r, [&](FakeI2cDevice &d, std::uint16_t &slave) {
            return d.Read(slave, {static_cast<std::uint8_t *>(buffer), count});
        }))
        return Result(r);
    return real(fd, buffer, count);
}

SHIM_EXPORT ssize_t write(int fd, const void *buffer, size_t count)
{
    static const auto real = Real<ssize_t (*)(int, const void *, size_t)>("write");
    long r = 0;
    if (OnFakeFile(fd, r, [&](FakeI2cDevice &d, std::uint16_t &slave) {
            return d.Write(slave, {static_cast<const std::uint8_t *>(buffer), count});
        }))
        return Result(r);
    return real(fd, buffer, count);
}

SHIM_EXPORT int stat(const char *path, struct stat *st)
{
    static const auto real = Real<int (*)(const char *, struct stat *)>("stat");
    return IsFakePath(path) ? FakeStat(real, st) : real(path, st);
}

SHIM_EXPORT int stat64(const char *path, struct stat64 *st)
{
    static const auto real = Real<int (*)(const char *, struct stat64 *)>("stat64");
    return IsFakePath(path) ? FakeStat(real, st) : real(path, st);
}

SHIM_EXPORT int lstat(const char *path, struct stat *st)
{
    static const auto real = Real<int (*)(const char *, struct stat *)>("lstat");
    return IsFakePath(path) ? FakeStat(real, st) : real(path, st);
}

SHIM_EXPORT int lstat64(const char *path, struct stat64 *st)
{
    static const auto real = Real<int (*)(const char *, struct stat64 *)>("lstat64");
    return IsFakePath(path) ? FakeStat(real, st) : real(path, st);
}

SHIM_EXPORT int fstatat(int dirfd, const char *path, struct stat *st, int flags)
{
    static const auto real = Real<int (*)(int, const char *, struct stat *, int)>("fstatat");
    static const auto realStat = Real<int (*)(const char *, struct stat *)>("stat");
    return IsFakePath(path) ? FakeStat(realStat, st) : real(dirfd, path, st, flags);
}

SHIM_EXPORT int fstatat64(int dirfd, const char *path, struct stat64 *st, int flags)
{
    static const auto real = Real<int (*)(int, const char *, struct stat64 *, int)>("fstatat64");
    static const auto realStat = Real<int (*)(const char *, struct stat64 *)>("stat64");
    return IsFakePath(path) ? FakeStat(realStat, st) : real(dirfd, path, st, flags);
}

SHIM_EXPORT int statx(int dirfd, const char *path, int flags, unsigned mask, struct statx *st)
{
    static const auto real =
        Real<int (*)(int, const char *, int, unsigned, struct statx *)>("statx");
    if (!IsFakePath(path))
        return real(dirfd, path, flags, mask, st);
    if (FakeNodeGone())
        return Fail(ENOENT);
    if (real(AT_FDCWD, "/dev/null", flags, mask, st) != 0)
        return -1;
    st->stx_mode = S_IFCHR | 0660;
    st->stx_rdev_major = I2cDevMajor;
    st->stx_rdev_minor = BusNumber(State().config.device);
    return 0;
}

SHIM_EXPORT int access(const char *path, int mode)
{
    static const auto real = Real<int (*)(const char *, int)>("access");
    if (!IsFakePath(path))
        return real(path, mode);
    if (FakeNodeGone())
        return Fail(ENOENT);
    return (mode & X_OK) != 0 ? Fail(EACCES) : 0; // readable and writable, as for group i2c
}

SHIM_EXPORT int faccessat(int dirfd, const char *path, int mode, int flags)
{
    static const auto real = Real<int (*)(int, const char *, int, int)>("faccessat");
    if (!IsFakePath(path))
        return real(dirfd, path, mode, flags);
    if (FakeNodeGone())
        return Fail(ENOENT);
    return (mode & X_OK) != 0 ? Fail(EACCES) : 0;
}
