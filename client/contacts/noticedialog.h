#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The notice Form2: a headline, a picture and one text, with a "Close" button.
class NoticeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NoticeDialog(QWidget *mainWindow);

    void setHeadline(const QString &text);
    QString headline() const;
    void setPicture(const QPixmap &picture);
    // Line breaks may be CR, LF or CR LF; text() returns what was set.
    void setText(const QString &text);
    QString text() const { return m_text; }

signals:
    // "Close" was pressed; whoever filled the notice drops what it waits for.
    void closePressed();

private:
    QLabel *m_headline = nullptr;
    QLabel *m_picture = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QPushButton *m_close = nullptr;
    QString m_text;
};
