#pragma once

// Placing images: composites, containers, frames and clips.

#include "Com.h"

/// A frame in inches, given by its centre and turned counter-clockwise about it.
constexpr CQelFrame Frame(double x, double y, double width, double height, double degrees = 0)
{
    return {QelUnit::Inches, x, y, width, height, (degrees < 0 ? degrees + 360 : degrees) / 360};
}

/// An empty composite of so many inches. Its items are measured from its top-left corner.
Image Composite(double width, double height);

/// A container whose child keeps its proportions and covers whatever frame the container gets.
Image Container(const Image& child);

/// Lays an image on top of a composite's other items. It and its effects may reach beyond the frame.
void Place(const Image& composite, const Image& image, const CQelFrame& frame);

/// The same, cut off at the frame.
void PlaceClipped(const Image& composite, const Image& image, const CQelFrame& frame);
