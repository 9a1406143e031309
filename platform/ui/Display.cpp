#include "platform/ui/Display.h"

#include <xcb/xcb.h>

namespace vxui {

bool XDisplayAnswers(const std::string& name)
{
    xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

}  // namespace vxui
