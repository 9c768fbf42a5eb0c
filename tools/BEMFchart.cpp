/*
 * Draws the compensation chart into a picture: a white ground, the titles, then for each plot a
 * dotted grid with speed and percent labels, and last the two curves. The acceleration curve goes
 * into the upper plot in blue and the deceleration curve into the lower one in green. PlaceCurve
 * turns each curve's speeds and percents into pixel offsets before it is drawn, and its two cut
 * flags make up the result.
 */
#include "tools/BEMFchart.h"

#include <QImage>
#include <QPainter>

namespace {
const QColor Blue(0, 0, 255);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);
const QColor Silver(192, 192, 192);
constexpr int PercentLabels[] = {0, 20, 40, 60, 80, 100};

// Text with its top left corner at (x, y).
void TextAt(QPainter& painter, int x, int y, const QString& text, const QColor& colour)
{
    painter.setPen(colour);
    painter.drawText(QRect(x, y, 400, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

void Line(QPainter& painter, int x1, int y1, int x2, int y2) { painter.drawLine(x1, y1, x2, y2); }

// Axis, grid and labels of one plot: no line at its left or right edge.
void DrawGrid(QPainter& painter, const PlotArea& plot, const SpeedTickList& ticks, const QColor& colour)
{
    const QPen grid(Silver, 1, Qt::DotLine);
    painter.setPen(grid);
    Line(painter, plot.left, plot.baseline, plot.left + plot.width, plot.baseline);
    // Tick 0 gets only its label, centred on the baseline's left end.
    TextAt(painter, plot.left - LabelHalfWidth(ticks[0]), plot.baseline + 1, QString::number(ticks[0]), colour);

    for (int k = 1; k <= 9; ++k) {
        const int gx = plot.left + plot.width * k / 10;
        // TextAt leaves the label's colour in the pen, so the dotted grid pen is set again before
        // each line.
        painter.setPen(grid);
        Line(painter, gx, plot.baseline, gx, plot.baseline - plot.height);
        TextAt(painter, gx - LabelHalfWidth(ticks[k]), plot.baseline + 1, QString::number(ticks[k]), colour);
    }

    TextAt(painter, plot.left - 13, plot.baseline - 8, QString::number(PercentLabels[0]), colour);
    for (int k = 1; k <= 10; ++k) {
        const int gy = plot.baseline - plot.height * k / 10;
        painter.setPen(grid);
        Line(painter, plot.left, gy, plot.left + plot.width, gy);
        // "100" is one digit wider than the other labels, so it starts 27 pixels left of the plot
        // instead of 20.
        if (k % 2 == 0)
            TextAt(painter, plot.left - (k == 10 ? 27 : 20), gy - 8, QString::number(PercentLabels[k / 2]), colour);
    }
    // The unit sits at the picture's right end, on the speed labels' row.
    TextAt(painter, ChartWidth - 45, plot.baseline + 1, "Step/s", colour);
}

// The segment that leaves a point on the plot's top is red.
void DrawCurve(QPainter& painter, const Curve& curve, const PlotArea& plot, const QColor& colour)
{
    QPen pen(colour, 2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({1, 1});  // every other stretch of the pen's width, as an alternate pen
    // px counts right from the plot's left edge and py counts up from its baseline, while the
    // picture's y grows downward.
    auto place = [&](const CurvePoint& point) { return QPoint(plot.left + point.px, plot.baseline - point.py); };
    QPoint from = place(curve[0]);
    for (int i = 1; i < CurvePointCount; ++i) {
        const QPoint to = place(curve[i]);
        painter.setPen(pen);
        painter.drawLine(from, to);
        // The colour is chosen after a segment is drawn, for the segment that starts at point i. A
        // point cut to exactly the plot's height turns its outgoing segment red, and the first
        // segment always takes the plot's colour.
        pen.setColor(curve[i].py == plot.height ? Red : colour);
        from = to;
    }
}
}  // namespace

bool DrawCompensationChart(QImage& image, Curve& accCurve, Curve& decCurve, const SpeedTickList& speedTicks)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);  // 10 points at 96 dots per inch
    painter.setFont(font);

    TextAt(painter, 5, 5, "% of VS", Blue);
    TextAt(painter, AccPlot.left + 5, 6, "BEMF compensation curve (Acceleration)", Blue);
    TextAt(painter, DecPlot.left + 5, ChartHeight / 2 + 6, "BEMF compensation curve (Deceleration)", Green);
    DrawGrid(painter, AccPlot, speedTicks, Blue);
    DrawGrid(painter, DecPlot, speedTicks, Green);

    // PlaceCurve must run before DrawCurve, which reads only px and py. Both flags are taken
    // before they are combined, so both curves are always placed.
    const bool accCut = PlaceCurve(accCurve, AccPlot);
    const bool decCut = PlaceCurve(decCurve, DecPlot);
    DrawCurve(painter, accCurve, AccPlot, Blue);
    DrawCurve(painter, decCurve, DecPlot, Green);
    return accCut || decCut;
}
