#pragma once
// The about box: program picture, name, version, credits and the readme hint.

#include "Controls.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

class TInfoBox : public QDialog
{
    Q_OBJECT
public:
    TInfoBox();

    diary::TPanel* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Label2;
    QLabel* Image1;
    QPushButton* Button1;
};

extern TInfoBox* InfoBox;
