#pragma once

#include "export/OutlineRecorder.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

// Compact SVG path data and documents for the outlines an OutlineRecorder keeps.
//
// Coordinates are written in whole steps of `step` pixels (0.1: a twentieth of a pixel off at most), relative to the
// point before, with the shortest numbers and commands SVG allows. Cubic segments that are raised quadratics (as a
// font's outlines are) are written as quadratics. Runs of short straight segments, which is what curves become where
// a clip or a clearing cut them, are fitted again with cubic curves that stay within half a step of every point.

// The "d" attribute of an area: its subpaths in device pixels.
QByteArray SvgPathData(const QPainterPath &area, double step);

struct TSvgDocument
{
    QSize pixels; // the viewBox
    QString width; // the root's width and height, with their unit: "150mm"
    QString height;
    QString title;
    QString description;
    double step = 0.1;
};

// A standalone SVG 1.1 document filling the fills in order. A fill that is the mirror image of an earlier one of the
// same colour (the second branch of a wreath) refers to it with <use> and a mirroring transform.
QByteArray CompactSvg(const QList<OutlineRecorder::Fill> &fills, const TSvgDocument &document);
