// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// An i2c-dev bus in a fake sysfs tree, as the kernel lays it out: root/i2c-N/name holds the
// adapter's name, root/i2c-N/device links to the adapter's own directory under
// root/devices/PARENT, so that the link's target's parent is the device the adapter hangs off.
// An empty parent makes no link, as for a bus whose device sysfs does not show.
inline bool MakeAdapter(const QString &root, unsigned number, const QString &name,
                        const QString &parent)
{
    const QString bus = QString("%1/i2c-%2").arg(root).arg(number);
    if (!QDir().mkpath(bus))
        return false;
    QFile file(bus + "/name");
    if (!file.open(QIODevice::WriteOnly) || file.write(name.toUtf8() + "\n") < 0)
        return false;
    if (parent.isEmpty())
        return true;
    const QString adapter = QString("%1/devices/%2/i2c-%3").arg(root, parent).arg(number);
    return QDir().mkpath(adapter) && QFile::link(adapter, bus + "/device");
}

// Pulled out: the kernel removes the bus and the adapter's directory.
inline bool RemoveAdapter(const QString &root, unsigned number)
{
    return QDir(QString("%1/i2c-%2").arg(root).arg(number)).removeRecursively();
}
