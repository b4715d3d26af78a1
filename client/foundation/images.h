#pragma once

#include <QIcon>
#include <QPixmap>

// The program's image lists, by the 1-based entry numbers the program uses.
namespace images {

QIcon programIcon();
// Small icons: 1 Available, 2 Away, 3 DND, 9 a contact entry, ...
QIcon imageList1(int entry);
// Tray pictures of the attention flasher: 1 to 3 by status, 4 the attention picture.
QIcon flasherImage(int entry);
// Large pictures of the notice: 1 to 3 by status, 4 the welcome picture.
QPixmap imageList3(int entry);

} // namespace images
