// Small helpers for tests that check printed PDFs with poppler-utils and look
// at recorded pages as images.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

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

// A recorded page played 1:1 (one pixel per printer dot) into an image.
struct PageImage {
    cairo_surface_t* image = nullptr;
    PageImage(cairo_surface_t* recording, int width, int height)
    {
        image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_surface(cr, recording, 0, 0);
        cairo_paint(cr);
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
