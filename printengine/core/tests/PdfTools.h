// Small helpers for tests that check printed PDFs with poppler-utils and look
// at recorded pages as images.
#pragma once

#include "printengine/core/GDIPageEngine.h"

#include <cairo.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

inline std::string runCommand(const std::string& command)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0)
        out.append(buf.data(), n);
    return out;
}

// The value of one "Key: value" line of pdfinfo.
inline std::string pdfInfo(const std::string& pdf, const std::string& key)
{
    const std::string info = runCommand("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find(key + ":");
    if (at == std::string::npos)
        return "";
    size_t from = info.find_first_not_of(' ', at + key.size() + 1);
    return info.substr(from, info.find('\n', from) - from);
}

inline std::string pdfText(const std::string& pdf) { return runCommand("pdftotext -layout '" + pdf + "' - 2>/dev/null"); }

// What zbarimg, a scanner's decoder, reads on one page of a PDF rasterized
// by poppler at dpi dots per inch: one "TYPE:data" line a symbol.
inline std::string scannedSymbols(const std::string& pdf, int page, int dpi)
{
    const std::string stem = pdf + ".scan";
    runCommand("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
               std::to_string(page) + " -singlefile '" + pdf + "' '" + stem + "'");
    const std::string read = runCommand("zbarimg --quiet '" + stem + ".pgm' 2>/dev/null");
    std::remove((stem + ".pgm").c_str());
    return read;
}

// A recorded page played 1:1 (one pixel per printer dot) into an image.
struct PageImage {
    cairo_surface_t* image = nullptr;
    PageImage(GDIPageEngine& engine, int page, int width, int height)
    {
        image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        EXPECT_TRUE(engine.playRecordedPage(cr, page)) << "no page " << page;
        cairo_destroy(cr);
        cairo_surface_flush(image);
    }
    ~PageImage() { cairo_surface_destroy(image); }
    unsigned pixel(int x, int y) const
    {
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        return *reinterpret_cast<const unsigned*>(data + y * stride + x * 4) & 0xFFFFFF;
    }
    bool dark(int x, int y) const { return (pixel(x, y) & 0xFF) < 0x80; }
};

// One page of a PDF as poppler rasterizes it (gray, at dpi dots per inch).
struct RenderedPage {
    int width = 0, height = 0;
    std::string gray;  // one byte a pixel, row after row

    RenderedPage(const std::string& pdf, int page, int dpi)
    {
        const std::string stem = pdf + ".page";
        runCommand("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                   std::to_string(page) + " -singlefile '" + pdf + "' '" + stem + "'");
        std::FILE* f = std::fopen((stem + ".pgm").c_str(), "rb");
        if (!f)
            return;
        int maxValue = 0;
        if (std::fscanf(f, "P5 %d %d %d", &width, &height, &maxValue) == 3 && std::fgetc(f) != EOF) {
            gray.resize(static_cast<size_t>(width) * height);
            if (std::fread(gray.data(), 1, gray.size(), f) != gray.size())
                gray.clear();
        }
        std::fclose(f);
        std::remove((stem + ".pgm").c_str());
    }
    bool dark(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height &&
               static_cast<unsigned char>(gray[static_cast<size_t>(y) * width + x]) < 0x80;
    }
    // Dark runs (first x, width) along row y between x0 and x1.
    std::vector<std::pair<int, int>> runs(int y, int x0, int x1) const
    {
        std::vector<std::pair<int, int>> found;
        for (int x = x0; x < x1; ++x) {
            if (!dark(x, y))
                continue;
            const int start = x;
            while (x < x1 && dark(x, y))
                ++x;
            found.emplace_back(start, x - start);
        }
        return found;
    }
    // Dark pixels in the box [x0, x1) x [y0, y1).
    int darkIn(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += dark(x, y);
        return n;
    }
};
