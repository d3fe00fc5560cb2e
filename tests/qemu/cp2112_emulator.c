// SPDX-License-Identifier: GPL-3.0-or-later
// A Silicon Labs CP2112 USB-HID I2C bridge made with /dev/uhid, so that the test guest can plug
// an I2C adapter in and pull it out again: the kernel's hid-cp2112 driver binds to it and adds
// "CP2112 SMBus Bridge on hidrawN" as /dev/i2c-N. Stopping the program removes the adapter,
// as pulling the USB plug does. Written from what drivers/hid/hid-cp2112.c asks of the chip.
//
//   cp2112_emulator [--address A] [--unplug-after N] [--seconds S]
//
// --address       the chip's 7-bit address behind the bridge (default 0x61)
// --unplug-after  unplug after N transactions on the bus (acknowledged or not)
// --seconds       unplug after S seconds
// SIGTERM and SIGINT unplug too. Exits 0 once the adapter is gone, 1 on a failure.
//
// The chip is a small model of the tuner's PLL, enough for tuner-cli: it acknowledges every
// write and keeps the last frame; a read gives the status byte, with the power-on reset flag
// (bit 7) until the first read, the lock flag (bit 6) once a frame was written and ADC value 2.
// Nobody else answers: the bridge reports the address not acknowledged, which the driver turns
// into ETIMEDOUT.
#include <errno.h>
#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

// Report IDs and transfer status codes as hid-cp2112.c names them.
enum {
    GPIO_CONFIG = 0x02,
    GPIO_GET = 0x03,
    GPIO_SET = 0x04,
    GET_VERSION_INFO = 0x05,
    SMBUS_CONFIG = 0x06,
    DATA_READ_REQUEST = 0x10,
    DATA_WRITE_READ_REQUEST = 0x11,
    DATA_READ_FORCE_SEND = 0x12,
    DATA_READ_RESPONSE = 0x13,
    DATA_WRITE_REQUEST = 0x14,
    TRANSFER_STATUS_REQUEST = 0x15,
    TRANSFER_STATUS_RESPONSE = 0x16,
    CANCEL_TRANSFER = 0x17,
    LOCK_BYTE = 0x20,
    USB_CONFIG = 0x21,
    MANUFACTURER_STRING = 0x22,
    PRODUCT_STRING = 0x23,
    SERIAL_STRING = 0x24,
};
enum { STATUS0_IDLE = 0, STATUS0_COMPLETE = 2, STATUS0_ERROR = 3 };
enum { STATUS1_TIMEOUT_NACK = 0, STATUS1_SUCCESS = 5 };

// One vendor-defined collection with every report the driver uses, each an array of bytes.
// The kernel only parses it: hid-cp2112 sends and takes raw reports, but an input report whose
// ID the descriptor lacks never reaches the driver.
#define REPORT(id, bytes, main) 0x85, (id), 0x95, (bytes), 0x09, 0x01, (main), 0x02
#define FEATURE(id, bytes) REPORT(id, bytes, 0xB1)
#define OUTPUT(id, bytes) REPORT(id, bytes, 0x91)
#define INPUT(id, bytes) REPORT(id, bytes, 0x81)
static const unsigned char descriptor[] = {
    0x06, 0x00, 0xFF, // usage page: vendor defined
    0x09, 0x01,       // usage 1
    0xA1, 0x01,       // collection: application
    0x15, 0x00,       // logical minimum 0
    0x26, 0xFF, 0x00, // logical maximum 255
    0x75, 0x08,       // report size: 8 bits
    FEATURE(GPIO_CONFIG, 4), FEATURE(GPIO_GET, 1), FEATURE(GPIO_SET, 2),
    FEATURE(GET_VERSION_INFO, 2), FEATURE(SMBUS_CONFIG, 13), FEATURE(LOCK_BYTE, 1),
    FEATURE(USB_CONFIG, 9), FEATURE(MANUFACTURER_STRING, 63), FEATURE(PRODUCT_STRING, 63),
    FEATURE(SERIAL_STRING, 63),
    OUTPUT(DATA_READ_REQUEST, 3), OUTPUT(DATA_WRITE_READ_REQUEST, 20),
    OUTPUT(DATA_READ_FORCE_SEND, 2), OUTPUT(DATA_WRITE_REQUEST, 63),
    OUTPUT(TRANSFER_STATUS_REQUEST, 1), OUTPUT(CANCEL_TRANSFER, 1),
    INPUT(DATA_READ_RESPONSE, 63), INPUT(TRANSFER_STATUS_RESPONSE, 6),
    0xC0, // end collection
};

static int uhid = -1;
static volatile sig_atomic_t stop_requested;

// The chip behind the bridge.
static unsigned chip_address = 0x61;
static unsigned char frame[61];
static unsigned frame_length;
static int power_on_flag = 1;

// The bridge's state between a transfer and the driver's questions about it.
static unsigned char status0 = STATUS0_IDLE, status1;
static unsigned short transferred;                  // bytes of the last transfer
static unsigned char read_data[512];                // what a read left to fetch
static unsigned read_length, read_taken;
static unsigned char smbus_config[14] = {SMBUS_CONFIG, 0x00, 0x01, 0x86, 0xA0, 0x02}; // 100 kHz
static unsigned long transactions; // answered to the end: the status, and a read's data

static void die(const char *what)
{
    fprintf(stderr, "cp2112_emulator: %s: %s\n", what, strerror(errno));
    exit(1);
}

static void send_event(struct uhid_event *ev)
{
    if (write(uhid, ev, sizeof *ev) != (ssize_t)sizeof *ev)
        die("write /dev/uhid");
}

static void send_input(const unsigned char *data, unsigned size)
{
    struct uhid_event ev = {.type = UHID_INPUT2};
    ev.u.input2.size = size;
    memcpy(ev.u.input2.data, data, size);
    send_event(&ev);
}

static unsigned char status_byte(void)
{
    unsigned char sb = 0x02; // ADC value 2
    if (power_on_flag)
        sb |= 0x80;
    if (frame_length > 0)
        sb |= 0x40;
    return sb;
}

// A transfer as the bridge runs it on the bus: only the chip's address is acknowledged.
static void run_write(unsigned address, const unsigned char *data, unsigned length)
{
    read_length = read_taken = 0;
    if (address != chip_address) {
        status0 = STATUS0_ERROR;
        status1 = STATUS1_TIMEOUT_NACK;
        return;
    }
    if (length > sizeof frame)
        length = sizeof frame;
    memcpy(frame, data, length);
    frame_length = length;
    status0 = STATUS0_COMPLETE;
    status1 = STATUS1_SUCCESS;
    transferred = length;
}

static void run_read(unsigned address, unsigned length)
{
    read_length = read_taken = 0;
    if (address != chip_address) {
        status0 = STATUS0_ERROR;
        status1 = STATUS1_TIMEOUT_NACK;
        return;
    }
    if (length > sizeof read_data)
        length = sizeof read_data;
    // The chip sends its status byte again for every further byte clocked out.
    memset(read_data, status_byte(), length);
    power_on_flag = 0;
    read_length = length;
    status0 = STATUS0_COMPLETE;
    status1 = STATUS1_SUCCESS;
    transferred = length;
}

static void on_output(const unsigned char *data, unsigned size)
{
    if (size < 2)
        return;
    switch (data[0]) {
    case DATA_WRITE_REQUEST:
        if (size >= 3)
            run_write(data[1] >> 1, data + 3, data[2] <= size - 3 ? data[2] : size - 3);
        break;
    case DATA_READ_REQUEST:
    case DATA_WRITE_READ_REQUEST: // the register address is of no use to this chip
        if (size >= 4)
            run_read(data[1] >> 1, (unsigned)data[2] << 8 | data[3]);
        break;
    case TRANSFER_STATUS_REQUEST: {
        const unsigned char report[7] = {TRANSFER_STATUS_RESPONSE, status0, status1, 0, 0,
                                         (unsigned char)(transferred >> 8),
                                         (unsigned char)transferred};
        send_input(report, sizeof report);
        if (status0 != STATUS0_COMPLETE || read_length == 0)
            transactions++;
        break;
    }
    case DATA_READ_FORCE_SEND: {
        unsigned char report[64] = {DATA_READ_RESPONSE, STATUS0_COMPLETE};
        unsigned want = size >= 3 ? (unsigned)data[1] << 8 | data[2] : 0;
        unsigned n = read_length - read_taken;
        if (n > want)
            n = want;
        if (n > 61)
            n = 61;
        report[2] = (unsigned char)n;
        memcpy(report + 3, read_data + read_taken, n);
        read_taken += n;
        send_input(report, sizeof report);
        if (n > 0 && read_taken == read_length)
            transactions++;
        break;
    }
    default: // CANCEL_TRANSFER: nothing is ever left running
        break;
    }
}

// Feature reports the driver reads: at probe the version and the SMBus settings, then the
// lock byte; the rest only when someone reads the GPIO pins or the sysfs attributes.
static unsigned feature(unsigned char id, unsigned char *out)
{
    static const char product[] = "CP2112 HID USB-to-SMBus Bridge";
    switch (id) {
    case GET_VERSION_INFO: // part number 0x0C, version 2: repeated starts work
        out[1] = 0x0C;
        out[2] = 0x02;
        return 3;
    case SMBUS_CONFIG:
        memcpy(out, smbus_config, sizeof smbus_config);
        return sizeof smbus_config;
    case LOCK_BYTE: // nothing programmed yet
        out[1] = 0xFF;
        return 2;
    case GPIO_CONFIG:
        return 5;
    case GPIO_GET:
        return 2;
    case USB_CONFIG: // vendor and product little-endian, 100 mA, bus powered, release 1.0
        out[1] = 0xC4, out[2] = 0x10, out[3] = 0x90, out[4] = 0xEA, out[5] = 50, out[7] = 1;
        return 10;
    case MANUFACTURER_STRING:
    case PRODUCT_STRING:
    case SERIAL_STRING: { // length, USB string descriptor type, UTF-16LE
        const char *text = id == SERIAL_STRING    ? "0001"
                           : id == PRODUCT_STRING ? product
                                                  : "Silicon Labs";
        unsigned n = strlen(text);
        out[1] = (unsigned char)(2 + 2 * n);
        out[2] = 0x03;
        for (unsigned i = 0; i < n; i++)
            out[3 + 2 * i] = (unsigned char)text[i];
        return 3 + 2 * n;
    }
    default:
        return 0;
    }
}

static void on_get_report(const struct uhid_get_report_req *req)
{
    struct uhid_event ev = {.type = UHID_GET_REPORT_REPLY};
    ev.u.get_report_reply.id = req->id;
    ev.u.get_report_reply.data[0] = req->rnum;
    const unsigned size =
        req->rtype == UHID_FEATURE_REPORT ? feature(req->rnum, ev.u.get_report_reply.data) : 0;
    if (size == 0)
        ev.u.get_report_reply.err = EIO;
    ev.u.get_report_reply.size = (unsigned short)size;
    send_event(&ev);
}

static void on_set_report(const struct uhid_set_report_req *req)
{
    struct uhid_event ev = {.type = UHID_SET_REPORT_REPLY};
    ev.u.set_report_reply.id = req->id;
    if (req->rnum == SMBUS_CONFIG && req->size >= sizeof smbus_config)
        memcpy(smbus_config, req->data, sizeof smbus_config);
    send_event(&ev);
}

static void on_signal(int sig)
{
    (void)sig;
    stop_requested = 1;
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    unsigned long unplug_after = 0;
    double seconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--address") == 0)
            chip_address = strtoul(argv[i + 1], NULL, 0);
        else if (strcmp(argv[i], "--unplug-after") == 0)
            unplug_after = strtoul(argv[i + 1], NULL, 0);
        else if (strcmp(argv[i], "--seconds") == 0)
            seconds = strtod(argv[i + 1], NULL);
        else
            break;
    }
    if (argc % 2 == 0) {
        fprintf(stderr, "usage: %s [--address A] [--unplug-after N] [--seconds S]\n", argv[0]);
        return 2;
    }

    // No SA_RESTART: the signal ends the wait in poll().
    struct sigaction sa = {.sa_handler = on_signal};
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);

    uhid = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (uhid < 0)
        die("open /dev/uhid");
    struct uhid_event create = {.type = UHID_CREATE2};
    snprintf((char *)create.u.create2.name, sizeof create.u.create2.name,
             "Silicon Labs CP2112 emulator");
    snprintf((char *)create.u.create2.phys, sizeof create.u.create2.phys, "cp2112-emulator");
    create.u.create2.rd_size = sizeof descriptor;
    create.u.create2.bus = BUS_USB;
    create.u.create2.vendor = 0x10C4;
    create.u.create2.product = 0xEA90;
    memcpy(create.u.create2.rd_data, descriptor, sizeof descriptor);
    send_event(&create);

    const double deadline = seconds > 0 ? now() + seconds : 0;
    while (!stop_requested && !(unplug_after && transactions >= unplug_after)) {
        int timeout = -1;
        if (deadline) {
            const double left = deadline - now();
            if (left <= 0)
                break;
            timeout = (int)(left * 1000) + 1;
        }
        struct pollfd p = {.fd = uhid, .events = POLLIN};
        const int ready = poll(&p, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            die("poll /dev/uhid");
        if (ready == 0)
            continue;
        struct uhid_event ev;
        const ssize_t n = read(uhid, &ev, sizeof ev);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            die("read /dev/uhid");
        switch (ev.type) {
        case UHID_OUTPUT:
            on_output(ev.u.output.data, ev.u.output.size);
            break;
        case UHID_GET_REPORT:
            on_get_report(&ev.u.get_report);
            break;
        case UHID_SET_REPORT:
            on_set_report(&ev.u.set_report);
            break;
        default: // START, STOP, OPEN, CLOSE: nothing to do
            break;
        }
    }

    // The kernel removes the adapter; this returns once nobody holds its /dev/i2c-N open.
    struct uhid_event destroy = {.type = UHID_DESTROY};
    send_event(&destroy);
    close(uhid);
    return 0;
}
