// The compensation chart: both curves with their grids, labels and titles,
// drawn into a picture of ChartWidth x ChartHeight.
#pragma once

#include "tools/BEMFcalculation.h"

class QImage;

// Fills px and py of both curves and draws the chart into `image` (which
// must be ChartWidth x ChartHeight). True when a curve passed 100 percent
// and was cut at its plot's top.
bool DrawCompensationChart(QImage& image, Curve& accCurve, Curve& decCurve, const SpeedTickList& speedTicks);
