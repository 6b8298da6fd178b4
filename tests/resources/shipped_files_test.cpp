// What the build copies into the application folder for the desktop program: the help pages
// hang together, the tips can be read, the skin refers only to images that are there, and every
// image decodes. The desktop icons in the source tree are checked at their sizes.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QUrl>
#include <QXmlStreamReader>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pictavo {
namespace {

namespace fs = std::filesystem;

// Without PICTAVO_APP_DIR this gives an empty path, so every path built from it, such as
// appFolder() / "help", is taken relative to the current working directory.
fs::path appFolder()
{
    const char* folder = std::getenv("PICTAVO_APP_DIR");
    return folder != nullptr ? fs::path(folder) : fs::path();
}

// The file is read in binary, so line ends arrive unchanged. A missing or unreadable file yields
// an empty string, which the tests check for with ASSERT_FALSE(...empty()).
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder that is not a directory gives an empty list rather than letting the iterator throw, so
// each caller's size assertion reports the problem. The extension comparison includes the dot and
// is case-sensitive, so ".htm" does not match ".html" or ".HTM".
std::vector<fs::path> filesEndingIn(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> files;
    if (!fs::is_directory(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    return files;
}

// One link of a page: the file it names (resolved against the page's folder) and its anchor.
struct Link {
    // The raw attribute value, kept only for failure messages.
    std::string text;
    // Normalised so that the same page reached by different relative paths compares equal.
    fs::path target;
    // Empty when the value has no '#'.
    std::string anchor;
};

// Only double-quoted href or src values are captured. Values starting with http:, https: or
// mailto: are skipped. For example, "Getting%20Starte.htm#top" in help/GettingStart/a.htm splits
// into the file "Getting%20Starte.htm" and the anchor "top", decodes to "Getting Starte.htm" and
// resolves to help/GettingStart/Getting Starte.htm.
std::vector<Link> relativeLinks(const fs::path& page)
{
    static const std::regex attribute(R"re((?:href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
    const std::string html = readText(page);
    std::vector<Link> links;
    for (std::sregex_iterator it(html.begin(), html.end(), attribute), end; it != end; ++it) {
        const std::string value = (*it)[1];
        if (value.rfind("http:", 0) == 0 || value.rfind("https:", 0) == 0 ||
            value.rfind("mailto:", 0) == 0)
            continue;
        const std::size_t hash = value.find('#');
        const std::string file = value.substr(0, hash);
        const std::string anchor = hash == std::string::npos ? "" : value.substr(hash + 1);
        // Links are written URL-encoded ("Getting%20Starte.htm"), as the help window reads them.
        const std::string decoded =
            QUrl::fromPercentEncoding(QByteArray::fromStdString(file)).toStdString();
        // A bare "#top" leaves the file part empty, so the link points back into the page itself.
        const fs::path target = decoded.empty() ? page : page.parent_path() / decoded;
        links.push_back({value, target.lexically_normal(), anchor});
    }
    return links;
}

// This is a plain text search for name="anchor" or id="anchor" in double quotes anywhere in the
// file.
bool hasAnchor(const fs::path& page, const std::string& anchor)
{
    const std::string html = readText(page);
    return html.find("name=\"" + anchor + "\"") != std::string::npos ||
           html.find("id=\"" + anchor + "\"") != std::string::npos;
}

TEST(HelpPages, EveryRelativeLinkAndAnchorResolves)
{
    const std::vector<fs::path> pages = filesEndingIn(appFolder() / "help", ".htm");
    // The lower bound keeps a wrong or empty folder from passing with nothing checked.
    ASSERT_GE(pages.size(), 10u) << "help pages missing in " << appFolder();
    for (const fs::path& page : pages) {
        SCOPED_TRACE(page.string());
        const std::string html = readText(page);
        EXPECT_NE(html.find("<title>"), std::string::npos);
        for (const Link& link : relativeLinks(page)) {
            EXPECT_TRUE(fs::is_regular_file(link.target)) << link.text;
            // The anchor is looked up only when the target exists, so a missing file gives one
            // failure rather than two.
            if (!link.anchor.empty() && fs::is_regular_file(link.target)) {
                EXPECT_TRUE(hasAnchor(link.target, link.anchor)) << link.text;
            }
        }
    }
}

TEST(HelpPages, TheProgramsTopicsExistAndEveryPageIsReachableFromTheContents)
{
    const fs::path help = appFolder() / "help";
    // The index is normalised like the link targets, so the set lookups match.
    const fs::path index = (help / "index.htm").lexically_normal();
    ASSERT_TRUE(fs::is_regular_file(index));
    // The Help Manual command and F1 open this topic by its exact name.
    ASSERT_TRUE(fs::is_regular_file(help / "GettingStart" / "Getting Starte.htm"));

    std::set<fs::path> reached{index};
    std::vector<fs::path> queue{index};
    while (!queue.empty()) {
        const fs::path page = queue.back();
        queue.pop_back();
        // Only existing .htm targets are followed, so images are never read as pages.
        // insert(...).second queues each page once, which ends the walk even when pages link to
        // each other in a cycle.
        for (const Link& link : relativeLinks(page))
            if (link.target.extension() == ".htm" && fs::is_regular_file(link.target) &&
                reached.insert(link.target).second)
                queue.push_back(link.target);
    }
    // Paths from the folder scan are normalised before lookup, matching how link targets were
    // stored.
    for (const fs::path& page : filesEndingIn(help, ".htm"))
        EXPECT_EQ(reached.count(page.lexically_normal()), 1u) << page << " is not linked";
}

TEST(Tips, OneTipPerParagraphAllDifferent)
{
    const std::string text = readText(appFolder() / "help" / "tips.txt");
    ASSERT_FALSE(text.empty());
    std::vector<std::string> tips;
    std::string current;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // A line holding only spaces, tabs or '\r' ends a paragraph. For example, "Use F1\nfor
        // help\n\n\nNext" yields "Use F1 for help" and "Next"; the check on current keeps repeated
        // blank lines from adding empty tips.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            if (!current.empty())
                tips.push_back(current);
            current.clear();
        } else {
            current += (current.empty() ? "" : " ") + line;
        }
    }
    if (!current.empty())
        tips.push_back(current);
    EXPECT_GE(tips.size(), 12u);
    const std::set<std::string> distinct(tips.begin(), tips.end());
    EXPECT_EQ(distinct.size(), tips.size());
    for (const std::string& tip : tips) {
        // Both bounds are strict and count bytes.
        EXPECT_GT(tip.size(), 20u) << tip;
        EXPECT_LT(tip.size(), 400u) << tip;
    }
}

// The sheet without its comments.
std::string skinRules()
{
    const std::string sheet = readText(appFolder() / "brenwickskinpss.smf");
    return std::regex_replace(sheet, std::regex(R"(/\*[\s\S]*?\*/)"), "");
}

TEST(Skin, InstalledAtTheTopOfTheApplicationFolderWithBalancedRules)
{
    const std::string rules = skinRules();
    ASSERT_FALSE(rules.empty()) << "no skin in " << appFolder();
    // Depth must never drop below zero (a '}' before its '{') or exceed one (nesting). ASSERT
    // stops at the first offending character instead of reporting every later one.
    int depth = 0;
    for (char c : rules) {
        if (c == '{')
            ++depth;
        if (c == '}')
            --depth;
        ASSERT_GE(depth, 0);
        ASSERT_LE(depth, 1) << "a rule inside a rule";
    }
    EXPECT_EQ(depth, 0);
    for (const char* section : {"#maindialog", "QDialog#Dialog", "QProgressBar#sizeBar"})
        EXPECT_NE(rules.find(section), std::string::npos) << section;
}

TEST(Skin, EveryImageItNamesIsInTheApplicationFolder)
{
    const std::string rules = skinRules();
    // Quotes around the value are optional. For url("@APPDIR@/res/x.png") the capture is
    // @APPDIR@/res/x.png.
    static const std::regex url(R"re(url\(\s*"?([^")]*)"?\s*\))re");
    int images = 0;
    for (std::sregex_iterator it(rules.begin(), rules.end(), url), end; it != end; ++it) {
        const std::string value = (*it)[1];
        // The program puts the application folder in place of the marker before applying.
        ASSERT_EQ(value.rfind("@APPDIR@/", 0), 0u) << value;
        // The number 9 is the length of "@APPDIR@/", which the assertion above has guaranteed as
        // the prefix.
        const fs::path file = appFolder() / value.substr(9);
        EXPECT_TRUE(fs::is_regular_file(file)) << value;
        EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull()) << value;
        ++images;
    }
    // A sheet with no url() at all would otherwise pass with nothing checked.
    EXPECT_GT(images, 0);
}

TEST(ProgramImages, EverySvgDecodes)
{
    const std::vector<fs::path> images = filesEndingIn(appFolder() / "res" / "ui", ".svg");
    ASSERT_GE(images.size(), 20u);
    for (const fs::path& path : images) {
        // Decoding an .svg through QImage depends on Qt's SVG image format plugin being loadable.
        const QImage image(QString::fromStdString(path.string()));
        EXPECT_FALSE(image.isNull()) << path;
    }
    EXPECT_TRUE(fs::is_regular_file(appFolder() / "res" / "ui" / "pictavo.svg"));
}

TEST(DesktopIcons, EveryPngHasTheSizeOfItsFolder)
{
    // PICTAVO_SOURCE_DIR points into the source tree, not the installed folder.
    const fs::path hicolor = fs::path(PICTAVO_SOURCE_DIR) / "resources/desktop/icons/hicolor";
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path png = hicolor / folder / "apps" / "io.github.pictavo.Pictavo.png";
        const QImage image(QString::fromStdString(png.string()));
        // ASSERT stops before the size checks, which would be meaningless on a null image.
        ASSERT_FALSE(image.isNull()) << png;
        EXPECT_EQ(image.width(), size);
        EXPECT_EQ(image.height(), size);
        EXPECT_TRUE(image.hasAlphaChannel()) << png;
    }
    const QImage svg(
        QString::fromStdString((hicolor / "scalable/apps/io.github.pictavo.Pictavo.svg").string()));
    EXPECT_FALSE(svg.isNull());
}

TEST(DesktopIntegration, ProjectFilesAreRecognisedByNameAndContent)
{
    const fs::path desktop = fs::path(PICTAVO_SOURCE_DIR) / "resources/desktop";
    const std::string mimeXml = readText(desktop / "io.github.pictavo.Pictavo.mime.xml");
    ASSERT_FALSE(mimeXml.empty());
    // Each matching element overwrites its key, so the last one wins. Reading an absent key
    // through operator[] gives an empty string, which fails the EXPECT_EQs below instead of
    // throwing.
    std::map<std::string, std::string> found;
    QXmlStreamReader xml(QByteArray::fromStdString(mimeXml));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const std::string element = xml.name().toString().toStdString();
        if (element == "mime-type")
            found["type"] = a.value("type").toString().toStdString();
        if (element == "glob")
            found["glob"] = a.value("pattern").toString().toStdString();
        if (element == "match") {
            found["magic"] = a.value("value").toString().toStdString();
            found["offset"] = a.value("offset").toString().toStdString();
        }
        if (element == "root-XML")
            found["root"] = a.value("localName").toString().toStdString();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(found["type"], "application/x-pictavo-project");
    EXPECT_EQ(found["glob"], "*.prg");
    EXPECT_EQ(found["root"], "zovudid");

    // The demo project, as the program saves it, carries the magic within its offset range.
    const std::string project = readText(appFolder() / "samples" / "demo.prg");
    ASSERT_FALSE(project.empty());
    const std::size_t colon = found["offset"].find(':');
    ASSERT_NE(colon, std::string::npos);
    // The offset is read as "start:end", and only the end is kept; for example, "0:256" gives 256.
    // stoul throws if the text after the colon is not a number.
    const std::size_t last = std::stoul(found["offset"].substr(colon + 1));
    const std::size_t at = project.find(found["magic"]);
    // If the magic is absent, find returns npos, which exceeds any end offset, so this check
    // fails.
    EXPECT_LE(at, last) << found["magic"];

    // The desktop entry and the metainfo name the same type, icon and program.
    const std::string entry = readText(desktop / "io.github.pictavo.Pictavo.desktop");
    const std::string metainfo = readText(desktop / "io.github.pictavo.Pictavo.metainfo.xml");
    EXPECT_NE(entry.find("MimeType=" + found["type"] + ";"), std::string::npos);
    // The trailing "\n" requires the value to end its line exactly, so a longer value does not
    // match.
    EXPECT_NE(entry.find("Icon=io.github.pictavo.Pictavo\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=pictavo %f\n"), std::string::npos);
    EXPECT_NE(metainfo.find("<mediatype>" + found["type"] + "</mediatype>"), std::string::npos);
    EXPECT_NE(metainfo.find("<id>io.github.pictavo.Pictavo</id>"), std::string::npos);
}

} // namespace
} // namespace pictavo
