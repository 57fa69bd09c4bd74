/*
 * Decodes the PNG images of each icon into pixbufs once, caching them by the IconResource's
 * address with the smallest width first. Images that fail to decode are skipped. Picture then
 * picks the nearest size from that cached list, so the pointers it returns stay valid as long as
 * the cache holds them.
 */
#include "gui/gtk/gtk_icons.h"

#include <algorithm>
#include <cstdlib>

namespace velstro::gui::gtk {

namespace {
GObjectRef<GdkPixbuf> DecodePng(const IconImage& image) {
    GObjectRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return nullptr;
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), image.png.data(), image.png.size(), nullptr) != 0;
    // The loader is closed even after a failed write so that it finishes cleanly; the pixbuf is
    // used only when both steps succeed.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr) != 0;
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    // The loader owns its pixbuf; our reference outlives the loader.
    return GObjectRef<GdkPixbuf>(pixbuf != nullptr ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
}
}  // namespace

const std::vector<GObjectRef<GdkPixbuf>>& IconCache::Pictures(const IconResource& icon) {
    auto found = decoded_.find(&icon);
    if (found != decoded_.end()) return found->second;
    std::vector<GObjectRef<GdkPixbuf>> pictures;
    for (const IconImage& image : icon.images) {
        if (auto pixbuf = DecodePng(image)) pictures.push_back(std::move(pixbuf));
    }
    std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) {
        return gdk_pixbuf_get_width(a.get()) < gdk_pixbuf_get_width(b.get());
    });
    return decoded_.emplace(&icon, std::move(pictures)).first->second;
}

GdkPixbuf* IconCache::Picture(const IconResource& icon, int size) {
    GdkPixbuf* best = nullptr;
    int bestDistance = 0;
    for (const auto& picture : Pictures(icon)) {
        const int distance = std::abs(gdk_pixbuf_get_width(picture.get()) - size);
        // A strict comparison keeps the first of equal distances, which is the smaller picture:
        // widths 16 and 48 for size 32 both differ by 16, so 16 wins. With no pictures the result
        // is nullptr.
        if (best == nullptr || distance < bestDistance) {
            best = picture.get();
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace velstro::gui::gtk
