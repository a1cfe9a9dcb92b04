#pragma once
// Makes vehicles by their kind's name ("Sedan", "CraneHook" ...): each kind enters a creator under
// its type record's name. The map is a function-local static, so registrars running during static
// start-up find it built. The program calls RegisterVehicleKinds() once at start-up, so that no
// kind depends on its file being kept by the linker.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "physics/GameObject.h"
#include "services/base/IRefCountable.h"
#include "services/base/qwTypeRecord.h"

class qwVehicleFactory
{
public:
    // Holds one reference to the new object; empty when the name is not registered.
    using Holder = qwRefPtr<GameObject>;
    using Creator = std::function<Holder()>;

    static qwVehicleFactory& GetInstance();

    // Enters the creator, or replaces the one the name had.
    void Register(const std::string& name, Creator creator);
    Holder Create(std::string_view name) const;
    bool IsRegistered(std::string_view name) const;
    const std::map<std::string, Creator, std::less<>>& GetCreators() const { return creators_; }

private:
    qwVehicleFactory() = default;
    std::map<std::string, Creator, std::less<>> creators_;
};

// Enters the kind's creator under its type record's name. A kind's file holds one static object of
// it; RegisterVehicleKinds() makes one of each as well.
template <class Kind> class RegisterVehicleCreator
{
public:
    RegisterVehicleCreator()
    {
        qwVehicleFactory::GetInstance().Register(Kind::TypeRecord().GetName(),
                                                 [] { return qwVehicleFactory::Holder(new Kind()); });
    }
};

// Registers every vehicle kind of the program.
void RegisterVehicleKinds();
