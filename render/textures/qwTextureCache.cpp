#include "render/textures/qwTextureCache.h"

#include <algorithm>
#include <istream>
#include <map>
#include <string>

#include "platform/gfx/Device.h"
#include "render/images/qwBmpImage.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/textures/qwTexture.h"
#include "render/textures/qwTexturePage.h"
#include "render/images/qwTgaImage.h"
#include "services/base/qwDiagnostics.h"
#include "services/files/qwFileManager.h"
#include "services/files/qwManagedStream.h"

namespace {

// Never destroyed: a texture's destructor takes its entry out, and the last textures die with the
// graphics manager, which may be deleted from an exit handler after this file's statics are gone.
std::map<std::int32_t, qwTexture*>& Textures()
{
    static auto* textures = new std::map<std::int32_t, qwTexture*>();
    return *textures;
}
std::int32_t g_counter = 0;
std::vector<qwImage*>& Images()
{
    static auto* images = new std::vector<qwImage*>();
    return *images;
}

// The line for each texture name that failed to load, naming the cause found the first time.
std::map<std::string, std::string>& FailedNames()
{
    static auto* names = new std::map<std::string, std::string>();
    return *names;
}

gfx::Device* CurrentDevice()
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    return gm ? gm->GetDevice() : nullptr;
}

} // namespace

std::int32_t qwTextureCache::NextNumber()
{
    return ++g_counter;
}

void qwTextureCache::Insert(qwTexture* texture)
{
    texture->SetCacheNumber(NextNumber());
    texture->Retain();
    Textures()[texture->GetCacheNumber()] = texture;
}

qwTexture* qwTextureCache::GetTexture(const std::string& name, bool mipmapped)
{
    gfx::Device* device = CurrentDevice();
    if (device == nullptr || name.empty())
        return nullptr;
    for (auto& [number, texture] : Textures()) {
        if (texture->GetName() == name) {
            texture->Retain();
            return texture;
        }
    }
    auto* texture = new qwTexture(name, device, mipmapped ? 0 : 1, 0, gfx::Pool::Managed);
    if (!texture->IsCreated()) {
        // The stage that asked draws untextured; one line says why, however many stages ask. The
        // cause (which may open the file again) is worked out the first time the name fails and
        // remembered, so the line can be written again once a new jobsite forgets the reports.
        auto [failed, first] = FailedNames().try_emplace(name);
        if (first) {
            std::string cause = texture->GetUploadFailure();
            if (!texture->IsNamed()) {
                qwManagedStream stream;
                qwFileManager* files = qwFileManager::GetInstance();
                cause =
                    files && files->Open(stream, name, true) ? "no readable BMP or TGA image" : "the file is missing";
            }
            failed->second = "Texture " + name + " not loaded: " + cause + "\n";
        }
        qw::ReportAssetOnce(name, failed->second);
        delete texture;
        return nullptr;
    }
    Insert(texture);
    return texture;
}

std::int32_t qwTextureCache::LastNumber()
{
    return g_counter;
}

void qwTextureCache::PreLoadSince(std::int32_t first)
{
    for (auto it = Textures().upper_bound(first); it != Textures().end(); ++it)
        if (gfx::Texture* d = it->second->GetD3DTexture())
            d->PreLoad();
}

qwTexture* qwTextureCache::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    gfx::Device* device = CurrentDevice();
    if (device == nullptr)
        return nullptr;
    auto* texture = new qwTexture();
    if (!texture->Create(width, height, device, gm->ChooseTextureFormat(24, 8), levels, 0, gfx::Pool::Managed)) {
        delete texture;
        return nullptr;
    }
    Insert(texture);
    return texture;
}

bool qwTextureCache::ReleaseTexture(qwTexture* texture)
{
    if (texture == nullptr)
        return false;
    if (texture->IsOnPage())
        RemoveFromTexturePage(texture);
    auto it = Textures().find(texture->GetCacheNumber());
    if (texture->GetCacheNumber() == 0 || it == Textures().end() || it->second != texture) {
        texture->Release();
        return false;
    }
    // The destructor erases the entry when this was the last reference.
    texture->Release();
    return true;
}

void qwTextureCache::Forget(qwTexture* texture)
{
    auto it = Textures().find(texture->GetCacheNumber());
    if (it != Textures().end() && it->second == texture)
        Textures().erase(it);
}

std::size_t qwTextureCache::Count()
{
    return Textures().size();
}

void qwTextureCache::ReleaseAll()
{
    // A renderer that starts again names its missing textures again, and looks for why afresh.
    qw::ForgetReportedAssets();
    FailedNames().clear();
    // Destructors take their own entries out, so walk a copy.
    std::vector<qwTexture*> textures;
    for (auto& [number, texture] : Textures())
        textures.push_back(texture);
    for (qwTexture* texture : textures)
        if (Textures().count(texture->GetCacheNumber()) && Textures()[texture->GetCacheNumber()] == texture)
            texture->Release();
}

qwImage* qwImageList::Acquire(const std::string& name)
{
    for (qwImage* image : Images())
        if (image->GetDescription() == name)
            return image;
    if (name.size() < 4)
        return nullptr;
    std::string ending = name.substr(name.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
    qwImage* image = nullptr;
    if (ending == ".bmp")
        image = new qwBmpImage();
    else if (ending == ".tga")
        image = new qwTgaImage();
    else
        return nullptr;
    bool ok = image->ReadFile(name, 1, 0, 0);
    if (!ok) {
        if (qwFileManager* files = qwFileManager::GetInstance()) {
            qwManagedStream stream = files->Open(name, true);
            ok = stream.OwnsStream() && image->ReadStream(stream.GetStream(), 1, 0, 0);
            image->SetName(name);
        }
    }
    if (!ok) {
        delete image;
        return nullptr;
    }
    Images().push_back(image);
    return image;
}

void qwImageList::Release(qwImage* image)
{
    auto it = std::find(Images().begin(), Images().end(), image);
    if (it == Images().end())
        return;
    // Listed images carry a count of 0: one release ends them. Only the address is compared after.
    if (image->Release() <= 0)
        Images().erase(std::remove(Images().begin(), Images().end(), image), Images().end());
}

std::size_t qwImageList::Count()
{
    return Images().size();
}

void qwImageList::ReleaseAll()
{
    while (!Images().empty())
        Release(Images().front());
}
