// The floor the start-up benchmark holds zt and quorvant against: a plain Qt program that shows
// a picture the way they do, and nothing else.
//
//   bare_picture fullscreen COLOUR PICTURE [menu]
//       the picture centred on a full-screen window of colour COLOUR (0x00BBGGRR, as in a theme
//       file); with "menu" the window also gets a one-item menu bar, laid out and hidden before
//       the first frame, as zt's menu bar is after its automatic load
//   bare_picture window W H X Y PICTURE [text]
//       a W x H window centred on the screen, grey, the picture at (X, Y) in it; with "text" a
//       line of text below the picture

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <cstring>

namespace {

class PictureWindow : public QWidget
{
public:
    PictureWindow(QImage picture, QColor background, bool centred, QPoint at, QString text = {})
        : picture_(std::move(picture)), background_(background), centred_(centred), at_(at),
          text_(std::move(text))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), background_);
        const QPoint at = centred_ ? rect().center() - picture_.rect().center() : at_;
        painter.drawImage(at, picture_);
        if (!text_.isEmpty())
            painter.drawText(QRect(0, height() - 20, width(), 20), Qt::AlignCenter, text_);
    }

private:
    QImage picture_;
    QColor background_;
    bool centred_;
    QPoint at_;
    QString text_;
};

QColor themeColour(long value)
{
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (argc == 4 && std::strcmp(argv[1], "fullscreen") == 0) {
        PictureWindow window(QImage(QString::fromLocal8Bit(argv[3])),
                             themeColour(std::strtol(argv[2], nullptr, 10)), true, {});
        // Without a window manager full screen keeps the old size; the geometry makes it so.
        window.setGeometry(screen);
        window.showFullScreen();
        return app.exec();
    }
    if (argc == 5 && std::strcmp(argv[1], "fullscreen") == 0 && std::strcmp(argv[4], "menu") == 0) {
        QMainWindow window;
        window.setCentralWidget(new PictureWindow(QImage(QString::fromLocal8Bit(argv[3])),
                                                  themeColour(std::strtol(argv[2], nullptr, 10)), true, {}));
        window.menuBar()->addMenu(QStringLiteral("&Desktop"));
        window.menuBar()->sizeHint(); // its height, which needs the font
        window.menuBar()->hide();
        window.setGeometry(screen);
        window.showFullScreen();
        return app.exec();
    }
    if ((argc == 7 || (argc == 8 && std::strcmp(argv[7], "text") == 0)) &&
        std::strcmp(argv[1], "window") == 0) {
        PictureWindow window(QImage(QString::fromLocal8Bit(argv[6])), QColor(192, 192, 192), false,
                             QPoint(std::atoi(argv[4]), std::atoi(argv[5])),
                             argc == 8 ? QStringLiteral("PERSONAL LOG SYSTEM") : QString());
        window.setFixedSize(std::atoi(argv[2]), std::atoi(argv[3]));
        // Placed as quorvant places its window.
        window.move(screen.center() - QPoint(window.width() / 2, window.height() / 2));
        window.show();
        return app.exec();
    }
    return 2;
}
