// SPDX-License-Identifier: GPL-3.0-or-later
// Shows how an i2c-dev bus answers: the transfers its adapter claims (I2C_FUNCS) and the errno
// of each kind of access to an address where a chip answers and to one where none does. Telling
// "no chip there" from "this adapter cannot do that" rests on these errno values.
//
//   i2c_errno_probe /dev/i2c-N PRESENT ABSENT      (7-bit addresses, e.g. 0x61 0x60)
//
// One line per access: "<access> <address>: ok [value]" or "<access> <address>: <ERRNO> (<text>)".
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int fd;

static void show(const char *access, unsigned addr, int err, int value)
{
    printf("%s 0x%02x: ", access, addr);
    if (err)
        printf("%s (%s)\n", strerrorname_np(err), strerror(err));
    else if (value >= 0)
        printf("ok 0x%02x\n", value);
    else
        printf("ok\n");
}

// Each returns 0 or the errno of the failed call.
static int smbus(unsigned addr, char read_write, unsigned char command, int size,
                 union i2c_smbus_data *data)
{
    struct i2c_smbus_ioctl_data args = {
        .read_write = read_write, .command = command, .size = size, .data = data};
    if (ioctl(fd, I2C_SLAVE, addr) < 0 || ioctl(fd, I2C_SMBUS, &args) < 0)
        return errno;
    return 0;
}

static int rdwr(unsigned addr, unsigned short flags, unsigned char *buf, unsigned short len)
{
    struct i2c_msg msg = {.addr = addr, .flags = flags, .len = len, .buf = buf};
    struct i2c_rdwr_ioctl_data args = {.msgs = &msg, .nmsgs = 1};
    return ioctl(fd, I2C_RDWR, &args) < 0 ? errno : 0;
}

static int plain(unsigned addr, int reading, unsigned char *buf)
{
    if (ioctl(fd, I2C_SLAVE, addr) < 0)
        return errno;
    ssize_t n = reading ? read(fd, buf, 1) : write(fd, buf, 1);
    return n < 0 ? errno : n != 1 ? EIO : 0;
}

static void probe(unsigned addr)
{
    union i2c_smbus_data data;
    unsigned char buf[4] = {0x20, 0xc8, 0x80, 0x01};
    int err;

    show("smbus-quick-write", addr, smbus(addr, I2C_SMBUS_WRITE, 0, I2C_SMBUS_QUICK, NULL), -1);
    err = smbus(addr, I2C_SMBUS_READ, 0, I2C_SMBUS_BYTE, &data);
    show("smbus-receive-byte", addr, err, err ? -1 : data.byte);
    err = smbus(addr, I2C_SMBUS_READ, 0x00, I2C_SMBUS_BYTE_DATA, &data);
    show("smbus-read-byte-data", addr, err, err ? -1 : data.byte);
    // The register block lands at 0x20, clear of what the self-test looks at.
    data.block[0] = 3;
    memcpy(&data.block[1], &buf[1], 3);
    show("smbus-i2c-block-write", addr,
         smbus(addr, I2C_SMBUS_WRITE, buf[0], I2C_SMBUS_I2C_BLOCK_DATA, &data), -1);
    show("i2c-rdwr-write", addr, rdwr(addr, 0, buf, sizeof buf), -1);
    err = rdwr(addr, I2C_M_RD, buf, 1);
    show("i2c-rdwr-read", addr, err, err ? -1 : buf[0]);
    show("write", addr, plain(addr, 0, buf), -1);
    err = plain(addr, 1, buf);
    show("read", addr, err, err ? -1 : buf[0]);
}

int main(int argc, char **argv)
{
    static const struct {
        unsigned long bit;
        const char *name;
    } funcs[] = {
        {I2C_FUNC_I2C, "I2C_FUNC_I2C"},
        {I2C_FUNC_10BIT_ADDR, "I2C_FUNC_10BIT_ADDR"},
        {I2C_FUNC_PROTOCOL_MANGLING, "I2C_FUNC_PROTOCOL_MANGLING"},
        {I2C_FUNC_SMBUS_PEC, "I2C_FUNC_SMBUS_PEC"},
        {I2C_FUNC_NOSTART, "I2C_FUNC_NOSTART"},
        {I2C_FUNC_SLAVE, "I2C_FUNC_SLAVE"},
        {I2C_FUNC_SMBUS_BLOCK_PROC_CALL, "I2C_FUNC_SMBUS_BLOCK_PROC_CALL"},
        {I2C_FUNC_SMBUS_QUICK, "I2C_FUNC_SMBUS_QUICK"},
        {I2C_FUNC_SMBUS_READ_BYTE, "I2C_FUNC_SMBUS_READ_BYTE"},
        {I2C_FUNC_SMBUS_WRITE_BYTE, "I2C_FUNC_SMBUS_WRITE_BYTE"},
        {I2C_FUNC_SMBUS_READ_BYTE_DATA, "I2C_FUNC_SMBUS_READ_BYTE_DATA"},
        {I2C_FUNC_SMBUS_WRITE_BYTE_DATA, "I2C_FUNC_SMBUS_WRITE_BYTE_DATA"},
        {I2C_FUNC_SMBUS_READ_WORD_DATA, "I2C_FUNC_SMBUS_READ_WORD_DATA"},
        {I2C_FUNC_SMBUS_WRITE_WORD_DATA, "I2C_FUNC_SMBUS_WRITE_WORD_DATA"},
        {I2C_FUNC_SMBUS_PROC_CALL, "I2C_FUNC_SMBUS_PROC_CALL"},
        {I2C_FUNC_SMBUS_READ_BLOCK_DATA, "I2C_FUNC_SMBUS_READ_BLOCK_DATA"},
        {I2C_FUNC_SMBUS_WRITE_BLOCK_DATA, "I2C_FUNC_SMBUS_WRITE_BLOCK_DATA"},
        {I2C_FUNC_SMBUS_READ_I2C_BLOCK, "I2C_FUNC_SMBUS_READ_I2C_BLOCK"},
        {I2C_FUNC_SMBUS_WRITE_I2C_BLOCK, "I2C_FUNC_SMBUS_WRITE_I2C_BLOCK"},
        {I2C_FUNC_SMBUS_HOST_NOTIFY, "I2C_FUNC_SMBUS_HOST_NOTIFY"},
    };
    unsigned long have;

    if (argc != 4) {
        fprintf(stderr, "usage: %s /dev/i2c-N PRESENT ABSENT\n", argv[0]);
        return 2;
    }
    fd = open(argv[1], O_RDWR);
    if (fd < 0) {
        fprintf(stderr, "%s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    if (ioctl(fd, I2C_FUNCS, &have) < 0) {
        fprintf(stderr, "I2C_FUNCS: %s\n", strerrorname_np(errno));
        return 1;
    }
    printf("funcs: 0x%08lx\n", have);
    for (size_t i = 0; i < sizeof funcs / sizeof funcs[0]; i++)
        if (have & funcs[i].bit)
            printf("func %s\n", funcs[i].name);

    probe(strtoul(argv[2], NULL, 0));
    probe(strtoul(argv[3], NULL, 0));
    return 0;
}
