/*
 * Reads and writes a list record whose members are records of varying kinds, each introduced in
 * the binary form by a type code. Reading runs ReadList, then CreateMember, then RunFactory and
 * CreateByCode, and then the member's own Read. An unknown code is passed over using its stored
 * body size. A member that fails to read is skipped by its header's body size when that lands
 * inside the data. Typed lists steer all of this through GetKind and the virtual CreateMember,
 * MemberBytes and PrepareMember. On the write side, WriteBody (binary count) and WriteLines (text
 * count line) both end in WriteMembers.
 */
#include "model/QM_ObjectList.h"

#include "model/QM_Records.h"
#include "services/base/qwDiagnostics.h"

namespace {

// Bytes in front of a member's body: type code, record version and body size.
constexpr std::size_t kMemberHeaderBytes = 12;

// Maps a type code to a new record of that kind, not yet read. Any code not listed gives null,
// which the caller treats as an unknown member.
std::unique_ptr<QM_Object> CreateByCode(std::int32_t code)
{
    switch (code) {
    case 2:
        return std::make_unique<QM_GeoObject>();
    case 4:
        return std::make_unique<QM_Camera>();
    case 5:
        return std::make_unique<QM_Light>();
    case 21:
        return std::make_unique<QM_AttachmentPt>();
    case 24:
        return std::make_unique<QM_CollisionMesh>();
    case 25:
        return std::make_unique<QM_CollisionBox>();
    case 26:
        return std::make_unique<QM_CollisionSphere>();
    case 27:
        return std::make_unique<QM_CollisionCylinder>();
    case 28:
        return std::make_unique<QM_CollisionPlane>();
    case 30:
        return std::make_unique<QM_HavokSimulation>();
    case 31:
        return std::make_unique<QM_HavokRBCollection>();
    case 42:
        return std::make_unique<QM_HavokConstraintSolver>();
    case 48:
        return std::make_unique<QM_HavokLinearDashpot>();
    case 49:
        return std::make_unique<QM_HavokAngularDashpot>();
    case 52:
        return std::make_unique<QM_DataTag>();
    case 56:
        return std::make_unique<QM_HavokSpring>();
    default:
        return nullptr;
    }
}

// Outcome of one factory step. Created leaves the stream just after the type code. Skipped leaves
// it past an unknown member's whole body. Lost means the next member cannot be located.
enum class Factory
{
    Created,
    Skipped,
    Lost,
};

// For an unknown code, reads the version and body size and seeks past the body. Example: an
// unknown member at offset 100 with size 40 reads 12 header bytes and then seeks to 152. A size
// larger than what remains gives Lost instead of a seek outside the data.
Factory RunFactory(QM_Stream* s, std::unique_ptr<QM_Object>& out)
{
    std::int32_t code;
    if (!s->ReadI32(code))
        return Factory::Lost;
    out = CreateByCode(code);
    if (out)
        return Factory::Created;
    qw::DebugOutput("**** WARNING **** Encountered Unknown QMF Object Type\n");
    std::int32_t version;
    std::uint32_t size;
    if (!s->ReadI32(version) || !s->ReadU32(size) || size > s->Remaining())
        return Factory::Lost;
    // Origin 1 is relative to the current position, which is just past the 12 header bytes.
    s->Seek(static_cast<long>(size), 1);
    return Factory::Skipped;
}

} // namespace

QM_ObjectList::~QM_ObjectList() = default;

// Only a created record comes back. A skipped unknown code and a lost stream both give null, so a
// caller cannot tell them apart.
std::unique_ptr<QM_Object> QM_ObjectList::ReadObject(QM_Stream* s)
{
    std::unique_ptr<QM_Object> out;
    if (!s || RunFactory(s, out) != Factory::Created)
        return nullptr;
    return out;
}

QM_Object* QM_ObjectList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return members_[static_cast<std::size_t>(index)].get();
}

// Erasing shifts every later member down by one, so any index held across a TakeAt moves too.
std::unique_ptr<QM_Object> QM_ObjectList::TakeAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    auto it = members_.begin() + index;
    std::unique_ptr<QM_Object> out = std::move(*it);
    members_.erase(it);
    return out;
}

// The base list reads no type code of its own, skips bad members rather than stopping, and leaves
// memberFail as a default message.
QM_ObjectList::Kind QM_ObjectList::GetKind() const
{
    Kind k;
    k.headerFail = {"Error Reading QM_ObjectList Data", kExporterError};
    k.writeFail = {"Error Writing QM_ObjectList Data", kExporterError};
    return k;
}

// The base ignores position and maps each factory outcome one to one.
QM_ObjectList::Next QM_ObjectList::CreateMember(QM_Stream* s, int position, std::unique_ptr<QM_Object>& out)
{
    switch (RunFactory(s, out)) {
    case Factory::Created:
        return Next::Member;
    case Factory::Skipped:
        return Next::Skipped;
    case Factory::Lost:
        break;
    }
    return Next::Lost;
}

bool QM_ObjectList::Read(QM_Stream* s)
{
    return ReadList(s);
}

bool QM_ObjectList::ReadList(QM_Stream* s)
{
    // When QM_EarlyReadResult yields a value, that value is the answer and nothing is read.
    if (auto done = QM_EarlyReadResult(s))
        return *done;
    const Kind kind = GetKind();
    // The guard counts this level for the whole scope. Past kMaxDepth it tests false, and the
    // header failure is reported.
    QM_Stream::Nest nest(s);
    std::int32_t count = 0;
    if (!nest || !ReadHeader(s, kind.readsTypeCode) || !s->ReadI32(count) || count < 0) {
        QM_Report(kind.headerFail);
        return false;
    }
    // The count is outside data: members are read one by one until it or the data runs out, so
    // nothing is reserved from it.
    for (std::int32_t i = 0; i < count; ++i) {
        // Data that ends short of the count still answers true, and the members read so far are
        // kept.
        if (s->Remaining() == 0) {
            qw::DebugPrintf("%s: the data ends after %d of %d members\n", kind.listName, i, count);
            return true;
        }
        // start is the member's type code, the first of its 12 header bytes, which the skip below
        // measures from.
        const std::size_t start = s->Tell();
        std::unique_ptr<QM_Object> member;
        const Next next = CreateMember(s, i, member);
        if (next == Next::Skipped)
            continue;
        if (next == Next::Member) {
            if (member->Read(s)) {
                members_.push_back(std::move(member));
                continue;
            }
            QM_Report(kind.memberFail);
            if (kind.stopOnBadMember)
                return false;
            // A member whose header gave a body inside the data is skipped whole; reading on from
            // wherever it failed would parse the rest of the file as garbage.
            if (member->version >= 2 && member->bodySize != 0) {
                // Example: a member at start 1000 with bodySize 200 resumes at 1212. It does so
                // only if 1212 lies within the data and is not behind where the failed read
                // stopped.
                const std::uint64_t end = std::uint64_t(start) + kMemberHeaderBytes + member->bodySize;
                if (end <= s->Size() && end >= s->Tell()) {
                    s->Seek(static_cast<long>(end), 0);
                    continue;
                }
            }
        } else if (kind.stopOnBadMember) {
            QM_Report(kind.memberFail);
            return false;
        }
        // Reached when a failed member could not be skipped, or when the factory lost its place on
        // a list that does not stop. Members already read stay in the list.
        qw::DebugPrintf("%s: member %d of %d is damaged and the next cannot be found; the list stops\n", kind.listName,
                        i + 1, count);
        return false;
    }
    return true;
}

std::uint64_t QM_ObjectList::MemberBytes(const QM_Object& member) const
{
    // The 12 header bytes of code, version and size, plus the member's own body.
    return kMemberHeaderBytes + member.BodyBytes();
}

std::uint64_t QM_ObjectList::BodyBytes() const
{
    // The 4 bytes are the member count that WriteBody writes first.
    std::uint64_t bytes = 4;
    for (const auto& m : members_)
        bytes += MemberBytes(*m);
    return bytes;
}

bool QM_ObjectList::Write(QM_Stream* s)
{
    if (!s)
        return false;
    // Any other mode writes nothing and counts as success.
    if (s->GetMode() != QM_Stream::kModeBinary && s->GetMode() != QM_Stream::kModeText)
        return true;
    if (members_.empty())
        return false;
    return WriteRecord(s, 2, GetKind().writeFail);
}

bool QM_ObjectList::WriteMembers(QM_Stream* s)
{
    for (std::size_t i = 0; i < members_.size(); ++i) {
        // PrepareMember runs immediately before each member's write, with its index in file order.
        PrepareMember(*members_[i], static_cast<int>(i));
        if (!members_[i]->Write(s))
            return false;
    }
    return true;
}

bool QM_ObjectList::WriteBody(QM_Stream* s)
{
    return s->WriteI32(GetCount()) && WriteMembers(s);
}

bool QM_ObjectList::WriteLines(QM_Stream* s)
{
    return QM_PrintInt(s, GetKind().countTag, GetCount()) && WriteMembers(s);
}
