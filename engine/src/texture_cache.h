// TextureCache: pictures by file and rendered texts, shared by sprites and labels (engine-private).
#pragma once

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/text_align.h"
#include "engine/types.h"
#include "renderer.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine {

class TextureCache {
public:
    static TextureCache& instance();
    ~TextureCache();

    // The picture of a file found through the search paths; nullptr (logged once per name)
    // when it is missing or unreadable. A picture still on its way (Files::expectedFileForName)
    // is an empty texture of its size until it arrives, then shows in every sprite holding it.
    std::shared_ptr<Texture> picture(const std::string& name);
    // Pictures asked for that have not arrived yet.
    size_t waitingCount() const { return waiting_.size(); }

    // White text on transparent, "\n" breaking lines, wrapped at wrapWidth (0: no wrapping);
    // lines aligned to each other by `align`. nullptr for empty text or a missing font.
    std::shared_ptr<Texture> text(const std::string& text, const std::string& font, float size,
                                  float wrapWidth, HAlign align);

    // Lets go of the least recently used texts that nothing shows, past a few (done as texts
    // are made, and after each frame): only when a holder has let go of one since.
    void dropUnusedTexts();
    // A holder (a label) let go of a text.
    static void noteTextLetGo() { textLetGo = true; }

    // Forgets every picture, text and font (tests start clean; textures in use stay alive).
    void clear();

    size_t pictureCount() const { return pictures_.size(); }
    size_t textCount() const { return texts_.size(); }

private:
    TextureCache();
    // Fills `texture` with the picture of the file at `path` and the design size it declares;
    // false (logged once) when unreadable.
    bool load(Texture& texture, const std::string& name, const std::string& path);
    // Fills the pictures that have arrived since they were asked for.
    void fillArrived();
    TTF_Font* font(const std::string& name, int size);
    // The text's pixels; nullptr (logged once) when it cannot be drawn.
    SDL_Surface* renderText(const std::string& text, const std::string& font, int pixelSize,
                            int wrap, HAlign align);
    bool logOnce(const std::string& what);

    static bool textLetGo;

    using TextKey = std::tuple<std::string, std::string, int, int, int>;
    struct TextEntry {
        TextKey key;
        std::shared_ptr<Texture> texture;
    };

    std::unordered_map<std::string, std::shared_ptr<Texture>> pictures_;
    std::set<std::string> waiting_;
    std::list<TextEntry> texts_;  // most recently used first
    std::map<TextKey, std::list<TextEntry>::iterator> textsByKey_;
    struct OpenFont {
        TTF_Font* ttf = nullptr;
        int size = 0;  // in pixels, as last set
    };
    std::map<std::string, OpenFont> fonts_;
    std::set<std::string> reported_;
};

}  // namespace engine
