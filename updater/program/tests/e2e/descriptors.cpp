/*
 * Builds update descriptor XML text for the end-to-end cases. Descriptor wraps one file list and
 * an actions block into a document, and the two action builders produce the actions blocks for a
 * main update and a self-update. Ids, versions, modes and the run program are pasted in without
 * escaping, so they must not contain XML special characters.
 */
#include "descriptors.h"

namespace e2e {

std::string Descriptor(const std::vector<DescriptorItem>& items, const std::string& actions) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n  <compare>\n"
        "    <list id=\"files\">\n";
    // Each item becomes one <item> element; an empty list gives an empty <list>.
    for (const DescriptorItem& item : items) {
        xml += "      <item id=\"" + item.id + "\" version=\"" + item.version + "\" mode=\"" +
               item.mode + "\"/>\n";
    }
    xml += "    </list>\n  </compare>\n  <actions>\n" + actions + "  </actions>\n</update>\n";
    return xml;
}

// ${server}, ${cache} and ${app} stay literal in the text; the updater's configuration decides
// what they become.
std::string MainUpdateActions(const std::string& runProgram) {
    std::string actions =
        "    <action type=\"download\"><params>\n"
        "      <downloadroot>${server}files/</downloadroot><savedir>${cache}</savedir>\n"
        "      <files ref=\"files\"/>\n"
        "    </params></action>\n"
        "    <action type=\"cachecopy\"><params>\n"
        "      <cacheroot>${cache}</cacheroot><destroot>${app}</destroot>\n"
        "      <excluded><path>${cache}/autoupdate.xml</path></excluded>\n"
        "    </params></action>\n"
        "    <action type=\"deletefile\"><params><files ref=\"files\"/></params></action>\n";
    // With runProgram set to Host.exe the line reads "${app}/Host.exe" --after-update, the path
    // quoted so that spaces in it survive.
    if (!runProgram.empty()) {
        actions +=
            "    <action type=\"runprogram\"><params><fileslist>\n"
            "      <runprogram>\"${app}/" +
            runProgram +
            "\" --after-update</runprogram>\n"
            "    </fileslist></params></action>\n";
    }
    return actions;
}

std::string SelfUpdateActions() {
    return "    <action type=\"download\"><params>\n"
           "      <downloadroot>${server}self/</downloadroot><savedir>${cache}</savedir>\n"
           "      <files ref=\"files\"/>\n"
           "    </params></action>\n";
}

}  // namespace e2e
