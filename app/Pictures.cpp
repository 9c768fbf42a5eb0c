// The tool bar, status and menu pictures, drawn rather than stored.
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <functional>
#include <QPainterPath>
#include <QPixmap>

#include "app/MainWindow.h"
#include "util/TextLines.h"

namespace {
// Without the transparent fill a new QPixmap holds undefined contents, so the undrawn corners
// would show garbage.
QPixmap Canvas(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A plug, with or without its cable joined to the socket.
QPixmap Plug(bool joined)
{
    // The joined flag moves the pins' ends and the socket together. Joined, both sit at x = 14, so
    // they touch. Apart, the pins stop at 12 and the socket starts at 16, leaving a 4 pixel gap
    // that the red slash crosses.
    QPixmap pixmap = Canvas(25);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = joined ? QColor(30, 120, 40) : QColor(170, 40, 30);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3, 8, 8, 9), 2, 2);       // plug body
    p.drawLine(QPointF(11, 10.5), QPointF(joined ? 14 : 12, 10.5));  // pins
    p.drawLine(QPointF(11, 14.5), QPointF(joined ? 14 : 12, 14.5));
    p.setBrush(QColor(90, 90, 90));
    const qreal socketX = joined ? 14 : 16;
    p.drawRoundedRect(QRectF(socketX, 7, 8, 11), 2, 2);  // socket
    // The cable uses the body colour, so it is green when joined and red when not.
    p.setPen(QPen(body, 2));
    p.drawLine(QPointF(0.5, 12.5), QPointF(3, 12.5));     // cable
    if (!joined) {
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(QPointF(13, 3), QPointF(15, 22));
    }
    return pixmap;
}

// A lamp: grey when offline, green when online, light green as the blink.
QPixmap Lamp(const QColor& colour)
{
    QPixmap pixmap = Canvas(25);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight is centred at (10, 9), up and left of the circle's centre (12.5, 12.5), and
    // fades to the given colour over radius 11.
    QRadialGradient gradient(QPointF(10, 9), 11);
    gradient.setColorAt(0, colour.lighter(170));
    gradient.setColorAt(1, colour);
    p.setPen(QPen(QColor(50, 50, 50), 1.2));
    p.setBrush(gradient);
    p.drawEllipse(QRectF(3, 3, 19, 19));
    return pixmap;
}

// Draws a 16 pixel rounded square in the given colour with the text centred in bold white at 10
// pixels. Only MenuPicture uses it, always wrapped in OnUse.
QPixmap Glyph(const QString& text, const QColor& colour)
{
    QPixmap pixmap = Canvas(16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
    return pixmap;
}
// An icon drawn the first time it is painted: menu pictures are seen only
// once a menu opens, and drawing their text at start-up would load fonts
// before the main window is up.
class DrawnOnUse : public QIconEngine {
public:
    explicit DrawnOnUse(std::function<QPixmap()> draw) : m_draw(std::move(draw)) {}
    // Every override goes through Icon(), so whichever Qt calls first triggers the drawing.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    // The clone copies only the drawing function, so it draws again on its own first use.
    QIconEngine* clone() const override { return new DrawnOnUse(m_draw); }

private:
    // If the function returns a null pixmap, m_icon stays null and drawing is retried on the next
    // call.
    const QIcon& Icon()
    {
        if (m_icon.isNull())
            m_icon = QIcon(m_draw());
        return m_icon;
    }
    std::function<QPixmap()> m_draw;
    QIcon m_icon;
};

// QIcon takes ownership of the engine and deletes it.
QIcon OnUse(std::function<QPixmap()> draw) { return QIcon(new DrawnOnUse(std::move(draw))); }
}  // namespace

// Tool pictures are drawn immediately at 25 pixels. Any index other than the five listed gives a
// null icon.
QIcon ToolPicture(int index)
{
    switch (index) {
    case 1: return QIcon(Plug(true));
    case 30: return QIcon(Plug(false));
    case 18: return QIcon(Lamp(QColor(130, 130, 130)));
    case 17: return QIcon(Lamp(QColor(20, 160, 40)));
    case 16: return QIcon(Lamp(QColor(150, 230, 150)));
    default: return QIcon();
    }
}

// The plug is scaled from 25 to 16 pixels (square, so it stays square). An unlisted index gives a
// null icon, leaving the menu item without a picture.
QIcon MenuPicture(int index)
{
    switch (index) {
    case 1: return OnUse([] { return Plug(true).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation); });
    case 30: return OnUse([] { return Plug(false).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation); });
    case 2: return OnUse([] { return Glyph("SN", QColor(60, 90, 160)); });
    case 3: return OnUse([] { return Glyph("OD", QColor(60, 130, 90)); });
    case 4: return OnUse([] { return Glyph("P", QColor(150, 90, 40)); });
    case 9: return OnUse([] { return Glyph("U", QColor(110, 60, 140)); });
    case 27: return OnUse([] { return Glyph("S", QColor(40, 110, 170)); });
    case 32: return OnUse([] { return Glyph("E", QColor(170, 60, 60)); });
    case 33: return OnUse([] { return Glyph("D", QColor(80, 80, 80)); });
    default: return QIcon();
    }
}

// When LoadFileBytes fails, the pixmap stays null. loadFromData picks the format from the bytes
// and also leaves it null when they hold no picture.
QPixmap PictureFromFile(const std::string& path)
{
    QPixmap picture;
    std::string bytes;
    if (LoadFileBytes(path, bytes))
        picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
    return picture;
}
