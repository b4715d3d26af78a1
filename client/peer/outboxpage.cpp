#include "outboxpage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

OutboxPage::OutboxPage(QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("SSTab6"));
    for (int tab = 0; tab < 3; ++tab)
        addTab(buildSlot(2 - tab), QStringLiteral("Empty"));
}

QWidget *OutboxPage::buildSlot(int i)
{
    SendSlotControls &s = m_slots[i];
    auto *tab = new QWidget;
    auto *outer = new QVBoxLayout(tab);
    outer->setContentsMargins(3, 3, 3, 3);
    s.frame = new QGroupBox(tab);
    s.frame->setObjectName(QStringLiteral("Frame26(%1)").arg(i));
    outer->addWidget(s.frame);
    auto *grid = new QGridLayout(s.frame);
    grid->setContentsMargins(4, 2, 4, 3);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    auto label = [&](const char *name) {
        auto *l = new QLabel(s.frame);
        l->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
        return l;
    };
    s.name = label("Label78");
    s.lastName = label("Label76");
    s.contextLabel = label("Label75");
    s.contextLine = label("Label74");
    s.contextLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    s.statusLine = label("Label80");
    s.contextLabel->setText(QStringLiteral("Last:"));
    s.statusLine->setText(QStringLiteral("No recipient specified"));
    s.statusLine->setAutoFillBackground(true);

    s.text = new QPlainTextEdit(s.frame);
    s.text->setObjectName(QStringLiteral("Text40(%1)").arg(i));
    s.text->setEnabled(false);

    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), s.frame);
        b->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
        b->setEnabled(false);
        return b;
    };
    s.extras = button("Command39", "Extras");
    s.info = button("Command40", "Info...");
    s.info->setToolTip(QStringLiteral("View the complete Info."));
    s.cancel = button("Command41", "Cancel");
    s.send = button("Command42", "Send");
    // Narrow buttons leave the status line room for its longest text.
    for (QPushButton *b : {s.extras, s.cancel, s.send})
        b->setMaximumWidth(52);
    s.info->setMaximumWidth(60);

    grid->addWidget(s.name, 0, 0);
    grid->addWidget(s.lastName, 0, 1);
    grid->addWidget(s.info, 0, 2);
    grid->addWidget(s.contextLabel, 1, 0);
    grid->addWidget(s.contextLine, 1, 1, 1, 2);
    grid->addWidget(s.text, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(s.statusLine, 1);
    buttons->addWidget(s.extras);
    buttons->addWidget(s.cancel);
    buttons->addWidget(s.send);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return tab;
}
