#pragma once
// The look of entry lines that hide what is typed: one given character for each character typed,
// shown at once.

#include <QProxyStyle>

namespace platform {

class MaskStyle : public QProxyStyle
{
public:
    explicit MaskStyle(char mask) : mask_(mask) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return mask_;
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    char mask_;
};

} // namespace platform
