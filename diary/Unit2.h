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

// The start does not show the about box, so it is made when it is first shown. Null until then.
extern TInfoBox* InfoBox;
// InfoBox, made now if it was not made yet.
TInfoBox& infoBox();
