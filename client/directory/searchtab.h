#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeView;

// The "Search" tab of the List Setup page: the frame "Find an Online User".
class SearchTab : public QWidget
{
    Q_OBJECT

public:
    explicit SearchTab(QWidget *parent = nullptr);

    QLineEdit *text() const { return m_text; }           // Text19
    QComboBox *field() const { return m_field; }         // Combo1
    QTreeView *results() const { return m_results; }     // ListView4
    QPushButton *searchButton() const { return m_search; }    // Command10
    QPushButton *addPersonalButton() const { return m_addPersonal; }  // Command13
    QPushButton *addBlockButton() const { return m_addBlock; }        // Command12
    QPushButton *requestButton() const { return m_request; }          // Command14

private:
    QLineEdit *m_text;
    QComboBox *m_field;
    QTreeView *m_results;
    QPushButton *m_search;
    QPushButton *m_addPersonal;
    QPushButton *m_addBlock;
    QPushButton *m_request;
};
