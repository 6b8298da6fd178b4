#pragma once

// The decoration pictures offered in the editor: one folder per category beside the program.

#include <QImage>
#include <string>
#include <vector>

namespace pictavo {

// The categories in the order the editor lists them.
const std::vector<std::string>& decorationCategories();

// The folder of a category: "<application folder>/decorate_pics/<category>".
std::string decorationFolder(const std::string& applicationFolder, const std::string& category);

struct DecorationChoice {
    std::string path;
    QImage thumbnail; // kDecorationThumbnailSide square
};

inline constexpr int kDecorationThumbnailSide = 70;
inline constexpr int kDecorationChoices = 3;

// The first three pictures of a category folder in the order the file system lists them: files
// whose name after its first "." is exactly "png". A file that cannot be decoded ends the list.
std::vector<DecorationChoice> decorationChoices(const std::string& folder);

// A picture fitted into a white 70 x 70 square with its shape kept, framed in light grey.
QImage decorationThumbnail(const QImage& picture);

} // namespace pictavo
