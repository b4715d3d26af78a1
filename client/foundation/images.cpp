/*
 * Loads the program's pictures from Qt resources by entry number; an entry with no file yields a
 * null icon or pixmap instead of failing.
 */
#include "images.h"

#include <QFile>

namespace images {

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/images/kestrel.svg"));
}

QIcon imageList1(int entry)
{
    const QString path = QStringLiteral(":/images/imagelist1/%1.svg").arg(entry);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon flasherImage(int entry)
{
    const QString path = QStringLiteral(":/images/flasher/%1.svg").arg(entry);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QPixmap imageList3(int entry)
{
    const QString path = QStringLiteral(":/images/imagelist3/%1.svg").arg(entry);
    // Rendered from the SVG at 48 by 48 pixels.
    return QFile::exists(path) ? QIcon(path).pixmap(48, 48) : QPixmap();
}

} // namespace images
