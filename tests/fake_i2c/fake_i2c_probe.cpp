// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a path one way and makes i2c-dev calls on it, one per argument, printing one line per
// call: what came back, or the errno's name. Run under the shim by tst_fake_i2c_dev for the
// calls i2c-tools never makes. Plain system calls only, as a program written against
// <linux/i2c-dev.h> makes them.
//
//   fake_i2c_probe PATH HOW CALL...
//   HOW:  open | open_2 | open64 | openat | openat_2 | openat64   (open_2 and openat_2 pass
//         flags known only at run time, which a fortified build sends to __open_2/__openat_2)
//   CALL: funcs | slave AA | rdwr MSG... (MSG: wAA=B1.B2... or rAA=N) | read N | write B1 B2...
//         | smbus-receive | smbus-i2c-block-write CMD B1 B2... | stat | fstat | cloexec
//         | reopen
// Numbers are hexadecimal.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

std::string ErrnoName(int err)
{
    const char *name = strerrorname_np(err);
    return name != nullptr ? name : std::to_string(err);
}

unsigned Hex(const std::string &text)
{
    return static_cast<unsigned>(std::stoul(text, nullptr, 16));
}

std::string HexBytes(const std::uint8_t *bytes, std::size_t count)
{
    std::string out;
    char text[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, " %02X", bytes[i]);
        out += text;
    }
    return out;
}

// The flags reach open() through a volatile so that the compiler cannot see them: a fortified
// build then calls __open_2 or __openat_2.
int OpenHow(const std::string &how, const char *path)
{
    volatile int hidden = O_RDWR | O_CLOEXEC;
    const int flags = hidden;
    if (how == "open")
        return open(path, O_RDWR | O_CLOEXEC);
    if (how == "open_2")
        return open(path, flags);
    if (how == "open64")
        return open64(path, O_RDWR | O_CLOEXEC);
    if (how == "openat")
        return openat(AT_FDCWD, path, O_RDWR | O_CLOEXEC);
    if (how == "openat_2")
        return openat(AT_FDCWD, path, flags);
    if (how == "openat64")
        return openat64(AT_FDCWD, path, O_RDWR | O_CLOEXEC);
    errno = EINVAL;
    return -1;
}

std::string Rdwr(int fd, std::istringstream &words)
{
    std::vector<i2c_msg> messages;
    std::vector<std::vector<std::uint8_t>> buffers;
    std::string word;
    while (words >> word) {
        const auto eq = word.find('=');
        const bool read = word[0] == 'r';
        i2c_msg m{};
        m.addr = static_cast<__u16>(Hex(word.substr(1, eq - 1)));
        m.flags = read ? I2C_M_RD : 0;
        std::vector<std::uint8_t> bytes;
        if (read) {
            bytes.resize(Hex(word.substr(eq + 1)));
        } else if (eq + 1 < word.size()) {
            std::istringstream list(word.substr(eq + 1));
            for (std::string b; std::getline(list, b, '.');)
                bytes.push_back(static_cast<std::uint8_t>(Hex(b)));
        }
        m.len = static_cast<__u16>(bytes.size());
        buffers.push_back(std::move(bytes));
        messages.push_back(m);
    }
    for (std::size_t i = 0; i < messages.size(); ++i)
        messages[i].buf = buffers[i].data();
    i2c_rdwr_ioctl_data request{messages.data(), static_cast<__u32>(messages.size())};
    const int r = ioctl(fd, I2C_RDWR, &request);
    if (r < 0)
        return ErrnoName(errno);
    std::string out = "ok " + std::to_string(r);
    for (std::size_t i = 0; i < messages.size(); ++i)
        if ((messages[i].flags & I2C_M_RD) != 0)
            out += HexBytes(buffers[i].data(), buffers[i].size());
    return out;
}

std::string Smbus(int fd, std::uint8_t readWrite, std::uint8_t command, std::uint32_t size,
                  i2c_smbus_data *data)
{
    i2c_smbus_ioctl_data request{readWrite, command, size, data};
    return ioctl(fd, I2C_SMBUS, &request) < 0 ? ErrnoName(errno) : "ok";
}

std::string Call(int &fd, const std::string &how, const char *path, const std::string &call)
{
    std::istringstream words(call);
    std::string name;
    words >> name;
    if (name == "rdwr")
        return Rdwr(fd, words);
    std::vector<std::uint8_t> bytes;
    for (std::string b; words >> b;)
        bytes.push_back(static_cast<std::uint8_t>(Hex(b)));

    if (name == "funcs") {
        unsigned long funcs = 0;
        if (ioctl(fd, I2C_FUNCS, &funcs) < 0)
            return ErrnoName(errno);
        char text[24];
        std::snprintf(text, sizeof text, "%08lX", funcs);
        return text;
    }
    if (name == "slave")
        return ioctl(fd, I2C_SLAVE, static_cast<unsigned long>(bytes.at(0))) < 0 ? ErrnoName(errno)
                                                                                 : "ok";
    if (name == "read") {
        std::vector<std::uint8_t> buffer(bytes.at(0));
        const ssize_t r = read(fd, buffer.data(), buffer.size());
        return r < 0 ? ErrnoName(errno)
                     : "ok " + std::to_string(r) + HexBytes(buffer.data(), std::size_t(r));
    }
    if (name == "write") {
        const ssize_t r = write(fd, bytes.data(), bytes.size());
        return r < 0 ? ErrnoName(errno) : "ok " + std::to_string(r);
    }
    if (name == "smbus-receive") {
        i2c_smbus_data data{};
        const std::string r = Smbus(fd, I2C_SMBUS_READ, 0, I2C_SMBUS_BYTE, &data);
        return r == "ok" ? r + HexBytes(&data.byte, 1) : r;
    }
    if (name == "smbus-i2c-block-write") {
        i2c_smbus_data data{};
        data.block[0] = static_cast<std::uint8_t>(bytes.size() - 1);
        std::memcpy(data.block + 1, bytes.data() + 1, bytes.size() - 1);
        return Smbus(fd, I2C_SMBUS_WRITE, bytes.at(0), I2C_SMBUS_I2C_BLOCK_DATA, &data);
    }
    if (name == "stat" || name == "fstat") {
        struct stat st
        {
        };
        if ((name == "stat" ? stat(path, &st) : fstat(fd, &st)) != 0)
            return ErrnoName(errno);
        if (!S_ISCHR(st.st_mode))
            return "not a character device";
        return "chr " + std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    }
    if (name == "cloexec") {
        const int flags = fcntl(fd, F_GETFD);
        return flags < 0 ? ErrnoName(errno) : (flags & FD_CLOEXEC) != 0 ? "yes" : "no";
    }
    if (name == "reopen") {
        if (close(fd) != 0)
            return "close: " + ErrnoName(errno);
        fd = OpenHow(how, path);
        return fd < 0 ? ErrnoName(errno) : "ok";
    }
    return "unknown call " + name;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PATH HOW CALL...\n", argv[0]);
        return 2;
    }
    const char *path = argv[1];
    const std::string how = argv[2];
    int fd = OpenHow(how, path);
    if (fd < 0) {
        std::printf("open: %s\n", ErrnoName(errno).c_str());
        return 1;
    }
    for (int i = 3; i < argc; ++i)
        std::printf("%s\n", Call(fd, how, path, argv[i]).c_str());
    if (fd < 0)
        return 0; // a reopen that failed has been reported already
    return close(fd) == 0 ? 0 : 1;
}
