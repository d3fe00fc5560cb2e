// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/i2c_fault_text.h"

#include "bus/fault_text.h"

#include <cerrno>
#include <cstdio>

namespace {

std::string Hex(std::uint8_t address)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", address);
    return text;
}

} // namespace

std::string I2cBusLabel(const std::string &device, const std::string &adapterName)
{
    std::string label = ElidePath(device);
    if (!adapterName.empty())
        label += " (" + ElidePath(adapterName) + ")";
    return label;
}

namespace {

// Debian's i2c-tools ships a udev rule that gives every /dev/i2c-N to group i2c, mode 0660.
// Without it the kernel's own node belongs to root alone, and there is no group to join.
std::string AccessFault(const std::string &device, int error,
                        const std::optional<std::string> &group)
{
    const std::string head =
        "Нет доступа к шине I2C " + ElidePath(device) + " (" + ErrorName(error) + "): ";
    const std::string relogin = " и войдите в систему заново.";
    if (group && *group != "root" && *group != "0") {
        return head + "устройство принадлежит группе " + *group +
               ". Добавьте пользователя в эту группу (sudo usermod -aG " + *group + " $USER)" +
               relogin;
    }
    return head +
           "устройство доступно только root. Установите i2c-tools (sudo apt install "
           "i2c-tools): его правило udev отдаёт шины I2C группе i2c. Затем добавьте "
           "пользователя в эту группу (sudo usermod -aG i2c $USER)" +
           relogin;
}

} // namespace

std::string I2cOpenFault(const std::string &device, int error, const OwnerGroupLookup &ownerGroup)
{
    const std::string code = " (" + ErrorName(error) + ")";
    switch (error) {
    case ENOENT:
        return "Шина I2C " + ElidePath(device) + " не найдена" + code +
               ": такой шины нет, адаптер не подключён или не загружен модуль i2c-dev. "
               "Загрузите модуль (sudo modprobe i2c-dev) и проверьте номер шины. " +
               I2cListAdvice;
    case EACCES:
    case EPERM:
        return AccessFault(device, error, ownerGroup());
    case ENODEV:
    case ENXIO:
        return "Шина I2C " + ElidePath(device) + " недоступна" + code +
               ": файл устройства есть, но адаптера за ним нет. Проверьте, что адаптер "
               "подключён, и выберите шину из списка. " +
               I2cListAdvice;
    default:
        return "Не удалось открыть шину I2C " + ElidePath(device) + code +
               ". Укажите номер шины, имя адаптера или устройство вида /dev/i2c-N. " +
               I2cListAdvice;
    }
}

std::string I2cFunctionalityFault(const std::string &device, int error)
{
    const std::string code = " (I2C_FUNCS: " + ErrorName(error) + ")";
    if (error == ENOTTY || error == EINVAL) {
        return ElidePath(device) + " не является шиной I2C: драйвер не принял запрос" + code +
               ". Укажите устройство вида /dev/i2c-N. " + I2cListAdvice;
    }
    return "Шина I2C " + ElidePath(device) + " не сообщила свои возможности" + code +
           ". Переподключите адаптер и перезапустите программу.";
}

std::string I2cUnusableFault(const std::string &label)
{
    return "Адаптер шины I2C " + label +
           " не подходит для селектора: он не умеет ни обычный обмен I2C, ни запись блока "
           "SMBus с чтением байта, а без них нельзя передать кадр из четырёх байтов и прочитать "
           "байт состояния. Подключите селектор через адаптер USB–I2C (например, i2c-tiny-usb, "
           "CP2112, MCP2221 или FT260) и укажите его шину. " +
           I2cListAdvice;
}

std::string I2cLostFault(const std::string &label, const char *request, int error)
{
    return "Связь с шиной I2C " + label + " потеряна (" + request + ": " + ErrorName(error) +
           "): адаптер отключён или перестал отвечать. Проверьте адаптер и его кабель: когда "
           "шина появится снова, программа продолжит работу сама, даже если адаптер получит "
           "другой номер шины. " +
           I2cListAdvice;
}

std::string I2cBusyAddressFault(const std::string &label, std::optional<unsigned> number,
                                std::uint8_t address)
{
    std::string remedy = "Отвяжите от адреса драйвер ядра или выберите другой адрес селектора.";
    if (number) {
        char client[32];
        std::snprintf(client, sizeof client, "%u-%04x", *number, address);
        remedy = std::string("Посмотрите, какой драйвер его занял (ls -l /sys/bus/i2c/devices/") +
                 client + "/driver), и отвяжите его (echo " + client +
                 " | sudo tee /sys/bus/i2c/devices/" + client +
                 "/driver/unbind) или выберите другой адрес селектора.";
    }
    return "Адрес " + Hex(address) + " на шине I2C " + label +
           " занят драйвером ядра (I2C_SLAVE: EBUSY). " + remedy +
           " Если селектор действительно на этом адресе, запустите программу с ключом --force.";
}

std::string I2cRefusalFault(const std::string &label, const char *request, int error,
                            std::uint8_t address)
{
    return "Шина I2C " + label + " не выполнила обмен с адресом " + Hex(address) + " (" + request +
           ": " + ErrorName(error) +
           "): адаптер или его драйвер отклонил запрос. С этим адаптером селектор работать не "
           "сможет; подключите его через другой адаптер. " +
           I2cListAdvice;
}

std::string I2cSmbusFormFault(const std::string &label, std::size_t length)
{
    return "Адаптер шины I2C " + label +
           " умеет только SMBus и не может передать одной посылкой запись такой длины (байтов: " +
           std::to_string(length) + "). Подключите селектор через адаптер с обычным обменом I2C. " +
           I2cListAdvice;
}

std::string I2cSmbusRefusal(const std::string &device, const std::string &adapter)
{
    return "Шина " + ElidePath(device) + " («" + ElidePath(adapter) +
           "») — собственный контроллер SMBus компьютера. На ней работают другие устройства "
           "(модули памяти, датчики, иногда зарядное устройство батареи), и запись, "
           "предназначенная селектору, может попасть в одно из них. Выберите шину адаптера "
           "(tuner-cli list); если селектор действительно подключен к этой шине, запустите "
           "программу с ключом --force.";
}
