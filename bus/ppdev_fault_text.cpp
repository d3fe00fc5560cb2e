// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/ppdev_fault_text.h"

#include "bus/fault_text.h"

#include <cerrno>

namespace {

const std::string LoadPpdevAdvice =
    "Загрузите модуль ppdev (sudo modprobe ppdev) и проверьте, что порт LPT есть в системе "
    "(ls /dev/parport*).";

} // namespace

std::string PpdevOpenFault(const std::string &device, int error)
{
    const std::string code = " (" + ErrorName(error) + ")";
    switch (error) {
    case ENOENT:
        return "Порт " + device + " не найден" + code + ": такого устройства нет. " +
               LoadPpdevAdvice;
    case ENXIO:
    case ENODEV:
        return "Порт " + device + " недоступен" + code +
               ": в системе нет такого параллельного порта или не загружен модуль ppdev. " +
               LoadPpdevAdvice;
    case EACCES:
    case EPERM:
        return "Нет доступа к порту " + device + code +
               ": добавьте пользователя в группу lp (sudo usermod -aG lp $USER) "
               "и войдите в систему заново.";
    case EBUSY:
        return "Порт " + device + " занят" + code +
               ": с ним работает другая программа или драйвер (например, модуль lp: "
               "sudo rmmod lp). Освободите порт: программа подключится к нему сама.";
    default:
        return "Не удалось открыть порт " + device + code +
               ". Проверьте, что это параллельный порт (/dev/parportN) и что загружен "
               "модуль ppdev (sudo modprobe ppdev).";
    }
}

std::string PpdevExclusiveFault(const std::string &device, int error)
{
    const std::string code = " (PPEXCL: " + ErrorName(error) + ")";
    if (error == ENOTTY || error == EINVAL) {
        return device + " не является параллельным портом: драйвер ppdev не принял запрос" + code +
               ". Укажите устройство вида /dev/parport0.";
    }
    return "Не удалось получить порт " + device + " в монопольное пользование" + code +
           ". Перезапустите программу; если ошибка повторится, проверьте, что загружен "
           "модуль ppdev (lsmod | grep ppdev).";
}

std::string PpdevClaimFault(const std::string &device, int error)
{
    return "Не удалось захватить порт " + device + " (PPCLAIM: " + ErrorName(error) +
           "): порт занят другой программой (например, модулем lp: sudo rmmod lp; "
           "программы, открывшие порт, покажет fuser -v " +
           device +
           ") либо такого порта больше нет в системе. Освободите порт: программа подключится к "
           "нему сама.";
}

std::string PpdevLostFault(const std::string &device, const char *requestName, int error)
{
    return "Связь с портом " + device + " потеряна (" + requestName + ": " + ErrorName(error) +
           "): порт закрыт, обмен с селектором остановлен. Проверьте адаптер LPT и кабель: "
           "когда порт снова появится, обмен возобновится сам.";
}
