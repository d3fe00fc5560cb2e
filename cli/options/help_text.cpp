// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/help_text.h"

#include "cli/options/option_table.h"

namespace {

const char *const Intro = R"(Использование: tuner-cli [КЛЮЧИ] КОМАНДА [АРГУМЕНТЫ]

Проверка селекторов каналов ТВ на базе TDA6508(9) из сценариев: поиск микросхемы, чтение
байта состояния, запись управляющих байтов, настройка на частоту и развертка по диапазону.
Данные выводятся в стандартный вывод, сообщения — в стандартный поток ошибок.

Команды:
  list                    параллельные порты и шины I2C компьютера
  detect                  чтение состояния по каждому из четырех адресов (0x60–0x63)
  status                  один раз прочитать байт состояния
  write AB DB1 DB2 CB BSB записать пять байтов как есть (десятичные, $FF или 0xFF)
  write --divider N ...   записать байты, составленные из полей, как на вкладке «Главная»
  tune KHZ                настроить на частоту приема (кГц), как вкладка «Радиоприемник»,
                          и дождаться захвата ФАПЧ
  sweep FROM TO STEP      развертка: настройка на каждую частоту от FROM до TO с шагом STEP
                          (кГц, кратен 50), ожидание захвата в каждой точке
  plot FILE... -o PICTURE нарисовать сохраненные развертки (CSV или JSON Lines tuner-cli)
                          снова; несколько — на одном рисунке, для сравнения
)";

const char *const Outro = R"(
Коды завершения:
  0    успешно
  1    ошибка в командной строке, устройство не открывается или потеряно
  2    микросхема не подтвердила прием (нет связи с селектором)
  3    микросхема ответила, но ФАПЧ не захвачена (tune; в sweep — хотя бы в одной точке)
  130  прервано (Ctrl+C); измеренное до этого момента выведено

Примеры:
  tuner-cli --simulate detect
  tuner-cli --i2c 7 status --watch
  tuner-cli --port /dev/parport0 write --divider 2000 --ports P0
  tuner-cli --simulate tune 100000
  tuner-cli --simulate sweep 50000 900000 1000 --format csv --plot sweep.png > sweep.csv
  tuner-cli plot before.csv after.csv -o compare.pdf
)";

struct Group
{
    HelpGroup group;
    const char *title; // nullptr: none
    // The options of an earlier group that this group's commands take too, named together on
    // one line with this text; nullptr: none.
    const char *alsoText = nullptr;
    HelpGroup alsoFrom = HelpGroup::General;
    CommandSet commands = 0;
};

const Group Groups[] = {
    {HelpGroup::Connection, "Подключение (как у tuner-panel):"},
    {HelpGroup::Output, "Вывод:"},
    {HelpGroup::Status, "status:"},
    {HelpGroup::Write, "write (поля, как на вкладке «Главная»):"},
    {HelpGroup::Receiver, "tune и sweep (как на вкладках «Радиоприемник» и «Настройки»):",
     "биты управляющего байта, как для write", HelpGroup::Write,
     CommandBit(CliCommand::Tune) | CommandBit(CliCommand::Sweep)},
    {HelpGroup::General, nullptr},
};

constexpr std::size_t HelpColumn = 26;

// "      --port DEVICE       text", continuation lines under the text. A name too long for
// its column puts the text on the next line.
std::string Item(const std::string &names, std::string_view help)
{
    std::string out = names;
    if (out.size() + 2 > HelpColumn)
        out += "\n" + std::string(HelpColumn, ' ');
    else
        out.append(HelpColumn - out.size(), ' ');
    for (const char c : help)
        out += c == '\n' ? "\n" + std::string(HelpColumn, ' ') : std::string(1, c);
    return out + "\n";
}

std::string Names(const CliOptionRow &row)
{
    std::string names = row.shortName ? std::string("  -") + row.shortName + ", " : "      ";
    names += "--" + std::string(row.name);
    if (row.takesValue())
        names += " " + std::string(row.valueName);
    return names;
}

} // namespace

std::string CliHelpText()
{
    const std::vector<CliOptionRow> &table = CliOptionTable();
    std::string text = Intro;
    for (const Group &g : Groups) {
        text += "\n";
        if (g.title)
            text += std::string(g.title) + "\n";
        std::string also;
        for (const CliOptionRow &row : table)
            if (g.alsoText && row.group == g.alsoFrom && (row.commands & g.commands))
                also += (also.empty() ? "--" : ", --") + std::string(row.name);
        if (!also.empty())
            text += Item("      " + also, g.alsoText);
        for (const CliOptionRow &row : table)
            if (row.group == g.group)
                text += Item(Names(row), row.help);
    }
    return text + Outro;
}
