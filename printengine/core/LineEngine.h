// Base of line-oriented printer output: an output stream, a position, a page
// size, and the decoding of printer command texts. A command text holds
// decimal byte values between "<" and ">" and literal characters between
// backquotes, e.g. <27>`ABC`<13>.
#pragma once

#include "printengine/core/PageGeometry.h"

#include <ostream>
#include <string>

class LineEngine {
public:
    LineEngine();
    virtual ~LineEngine() = default;

    virtual void setStream(std::ostream* stream) { stream_ = stream; }
    virtual void detach() { stream_ = nullptr; }
    virtual std::string decode(const std::string& command) const;
    virtual void moveTo(const Point& position) { position_.assign(position); }
    virtual void setPageSize(const Dimension& size) { pageSize_.assign(size); }
    virtual bool getFlag() const { return (flag_ & 0xFF) != 0; }
    virtual void setFlag(int flag) { flag_ = flag; }
    virtual bool hasStream() const { return stream_ != nullptr; }

protected:
    std::ostream* stream() const { return stream_; }
    const Point& position() const { return position_; }
    const Dimension& pageSize() const { return pageSize_; }

private:
    int flag_ = 0;
    std::ostream* stream_ = nullptr;
    Point position_;
    Dimension pageSize_;
};
