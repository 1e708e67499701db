#pragma once
// Every caption of the desktop's dialogs shows whole: each label and button is at least as
// wide and high as its text (with its icon and the style's margins) needs, it stays inside
// its parent, and no two of them overlap. Run at the scales the test programs choose.

#include "tests/support/TestApp.h"

#include "desktop/Forms.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace caption_check {

// An offscreen screen of 1024 x 768 at `devicePixelRatio`, made before the application.
inline void useScreen(int devicePixelRatio)
{
    const QString path = testing_support::makeTempDir() + QStringLiteral("/screen.json");
    testing_support::writeFile(path, R"({"screens": [{"name": "S", "x": 0, "y": 0, "width": 1024,
        "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": )" +
                                         std::to_string(devicePixelRatio) + "}]}");
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit());
    testing_support::testApp();
}

inline QString captionOf(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    return {};
}

inline void expectWholeCaptions(const QDialog& dialog)
{
    SCOPED_TRACE(dialog.windowTitle().toStdString());
    std::vector<const QWidget*> captioned;
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        const QString caption = captionOf(*widget);
        if (caption.isEmpty())
            continue;
        SCOPED_TRACE(caption.toStdString());
        const QSize needed = widget->sizeHint();
        EXPECT_GE(widget->width(), needed.width());
        EXPECT_GE(widget->height(), widget->fontMetrics().height());
        const QWidget* parent = widget->parentWidget();
        EXPECT_TRUE(parent->rect().contains(widget->geometry())) << "reaches past its parent";
        const QRect onDialog(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(dialog.rect().contains(onDialog)) << "reaches past the dialog";
        for (const QWidget* other : captioned) {
            if (captionOf(*other) == caption)
                continue; // a shadow lies under its title on purpose
            const QRect otherOnDialog(other->mapTo(&dialog, QPoint(0, 0)), other->size());
            // Speed buttons stacked share their one-pixel border.
            const QRect common = onDialog.intersected(otherOnDialog);
            EXPECT_TRUE(common.width() <= 1 || common.height() <= 1)
                << "overlaps " << captionOf(*other).toStdString();
        }
        captioned.push_back(widget);
    }
}

// The desktop's own dialogs, as the program makes them.
inline void expectAllDialogsShowWholeCaptions()
{
    desktop::DesktopForms forms;
    expectWholeCaptions(forms.form1->directorDialog());
    desktop::TForm3& passwordDialog = forms.form1->passwordDialog();
    expectWholeCaptions(passwordDialog);
    expectWholeCaptions(desktop::aboutBox());
    // The password dialog's buttons: dark writing on a light face.
    for (const char* name : {"BitBtn1", "BitBtn2"}) {
        const QPushButton* button = &testing_support::controlOf<QPushButton>(passwordDialog, name);
        const QPalette& palette = button->palette();
        EXPECT_GT(qGray(palette.color(QPalette::Button).rgb()) -
                      qGray(palette.color(QPalette::ButtonText).rgb()),
                  100)
            << button->text().toStdString();
    }
}

} // namespace caption_check
