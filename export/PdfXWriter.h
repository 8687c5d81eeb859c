#pragma once

#include "export/OutlineRecorder.h"
#include "model/Result.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

// A one-page PDF/X-4 file (PDF 1.6) of filled outlines for a press: every colour in DeviceCMYK, converted from sRGB
// through the CMYK profile (ColorProfiles.h) that its output intent embeds, neutral greys on the black plate only,
// linear gradients as axial shadings. An optional foil plate goes on a Separation colour space (named "Foil" unless
// told) at 100 % tint with overprint; the process inks under it are knocked out, and the surround (the page without the
// foiled elements) spreads under the foil's edge by the trap, so that no paper shows where the two plates are a little
// out of register.
//
// Written by hand rather than through a PDF library: Qt's QPdfWriter writes RGB only, and the content is a few
// filled paths and shadings; the writer adds the boxes, the output intent and the XMP metadata PDF/X asks for.

struct TPdfXPage
{
    QSize pixels; // the drawing's size in the fills' coordinates
    QSizeF trimPoints; // the finished size, 1/72 in
    double bleedPoints = 0; // added on every side; the background reaches into it
    QString title;
    // Painted over the whole page, bleed included, under the fills; invalid for none (a transparent background).
    QColor background;
    // Black that covers the whole page (the background) as a rich black of 60/40/40/100 rather than black ink alone;
    // lines and text keep black alone.
    bool richBlack = false;
    // The CMYK profile's file, "" for the usual one (CmykProfilePath): the colours are converted through it and the
    // output intent embeds it, its printing condition named as OutputConditionOf gives.
    QString cmykProfile;
    // Crop marks outside the bleed, registration targets and a slug line naming the job (slug, or the title when
    // empty): the media box grows around the bleed box, which stays the page's with the trim box inside it.
    bool marks = false;
    QString slug;
};

struct TPdfXFoil
{
    QList<OutlineRecorder::Fill> fills; // the areas the foil covers
    QList<OutlineRecorder::Fill> surround; // what lies around them: the fills without the foiled elements
    QColor preview = QColor(0xD4, 0xAF, 0x37); // how viewers show the foil (as CMYK through the profile)
    double trapPoints = 0.25;
    QString name = QStringLiteral("Foil"); // the spot colour's name
};

// The file, or why not (the CMYK profile missing or unusable).
Result<QByteArray> WritePdfX(const TPdfXPage &page, const QList<OutlineRecorder::Fill> &fills, const TPdfXFoil &foil);

// One page of a document: its boxes, its fills and its foil.
struct TPdfXSheet
{
    TPdfXPage page;
    QList<OutlineRecorder::Fill> fills;
    TPdfXFoil foil;
};
// A document of these pages, each with its own boxes, under one output intent (the first page's CMYK profile) and the
// first page's title.
Result<QByteArray> WritePdfXPages(const QList<TPdfXSheet> &sheets);
