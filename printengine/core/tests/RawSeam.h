// The raw-output seam driven by tests: driver finders over fixed name tables
// ("Zebra" and "LB2X-like" bar-code drivers, "LQ"/"lq" dot-matrix drivers,
// the "Text" text-output driver) and the recording page engine as the raw
// page engine.
#pragma once

#include "RecordingPageEngine.h"
#include "printengine/core/RawOutputSupport.h"

#include <map>
#include <memory>
#include <string>

class TableFinder : public DriverFinder {
public:
    explicit TableFinder(std::map<std::string, std::string> names) : names_(std::move(names)), it_(names_.begin()) {}
    bool hasNext() override { return it_ != names_.end(); }
    std::string next() override { return (it_++)->first; }
    std::string findFile(const std::string& name) override
    {
        auto f = names_.find(name);
        return f == names_.end() ? std::string() : f->second;
    }

private:
    std::map<std::string, std::string> names_;
    std::map<std::string, std::string>::iterator it_;
};

struct RawSeam {
    RawSeam()
    {
        installRawOutputSupport({
            [](const std::string&, int mask) -> std::unique_ptr<DriverFinder> {
                if (mask == DRIVER_BAR_CODE)
                    return std::make_unique<TableFinder>(std::map<std::string, std::string>{{"Zebra", "z.bci"}, {"LB2X-like", "l.bci"}});
                if (mask == DRIVER_DOT_MATRIX)
                    return std::make_unique<TableFinder>(std::map<std::string, std::string>{{"lq", "lq.dmi"}, {"LQ", "LQ.dmi"}});
                return std::make_unique<TableFinder>(std::map<std::string, std::string>{{"Text", "t.toi"}});
            },
            [](Rectangle& r, bool top, std::ostream&, const std::string&) -> std::unique_ptr<PageEngine> {
                return std::make_unique<RecordingPageEngine>(r, top);
            },
        });
    }
    ~RawSeam() { installRawOutputSupport({}); }
};

