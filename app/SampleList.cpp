// vxSampleList: the sample list that `make run` opens. Prints the path of
// "Sample List.zcl" in the user's data folder, making it first when it is
// missing: the list template with a dozen made-up subscribers.
#include "foundation/system/VxProgramData.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/os/StandardOutput.h"
#include "session/list/TPdmUser.h"
#include "tools/make-sample-list/SampleList.h"

#include <filesystem>
#include <iostream>

static int PrintSampleList()
{
    try {
        TPdmUser user;
        const std::string folder = user.GetDataDir();
        const std::string path = folder + "/Sample List.zcl";
        if (!std::filesystem::exists(path)) {
            std::filesystem::create_directories(folder);
            TSampleListOptions options;
            options.ListFile = path;
            options.TemplateFile = TPVxProgramData().GetProgramFolder() + "/listmeta.zcb";
            options.Count = 12;
            MakeSampleList(options);
        }
        std::cout << path << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vxSampleList: " << e.what() << "\n";
        return 1;
    }
}

int main()
{
    vxos::OpenStandardDescriptors();
    // `make run` opens the list this prints: a path cut short is a failure.
    vxos::CheckStandardOutput();
    PrepareEmbeddedEngine();
    return vxos::FinishStandardOutput(PrintSampleList());
}
