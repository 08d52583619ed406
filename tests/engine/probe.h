#pragma once
// A small behaviour that writes its callbacks and calls into a journal, and
// an engine that keeps quiet on stderr, for the engine core tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vktest {

struct Journal {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
    size_t count(const std::string& s) const {
        size_t n = 0;
        for (auto& l : lines) n += l == s;
        return n;
    }
};

class Probe : public vk::ComponentOf<Probe, vk::Behaviour> {
public:
    static constexpr const char* kTypeName = "Probe";
    VK_DECLARE_OPS

    Journal* journal = nullptr;  // copies write into the same journal
    std::string label;           // prefix of each line, when set
    bool recordSteps = true;     // fixedUpdate / update / lateUpdate lines
    vk::ObjRef target;           // remapped by instantiation
    vk::ObjRef other;
    int value = 0;

    void awake() override { rec("awake"); }
    void onEnable() override { rec("onEnable"); }
    void start() override { rec("start"); }
    void fixedUpdate() override {
        if (recordSteps) rec("fixedUpdate");
    }
    void update() override {
        if (recordSteps) rec("update");
    }
    void lateUpdate() override {
        if (recordSteps) rec("lateUpdate");
    }
    void onDisable() override { rec("onDisable"); }
    void onDestroy() override { rec("onDestroy"); }
    void visitRefs(vk::RefVisitor& v) override {
        v(target);
        v(other);
    }

    // Operations callable by name.
    void ping() { rec("ping"); }
    void pong() { rec("pong"); }
    void takeInt(int v) { rec("int " + std::to_string(v)); }
    void takeFloat(float v) { rec("float " + std::to_string(v)); }
    void takeBool(bool v) { rec(v ? "bool true" : "bool false"); }
    void takeText(const std::string& v) { rec("text " + v); }
    void takeObject(vk::GameObject* o) { rec("object " + (o ? o->name() : std::string("null"))); }

    void rec(const std::string& what) {
        if (journal) journal->add(label.empty() ? what : label + "." + what);
    }
};

inline vk::EngineConfig quietConfig() {
    vk::EngineConfig c;
    c.logToStderr = false;
    return c;
}

inline std::unique_ptr<vk::Engine> makeEngine() { return std::make_unique<vk::Engine>(quietConfig()); }

// A live object with a probe on it.
inline Probe* addProbe(vk::Engine& e, const std::string& name, Journal& j, vk::GameObject* parent = nullptr) {
    vk::GameObject* o = e.scene().createObject(name, parent);
    Probe* p = o->addComponent<Probe>();
    p->journal = &j;
    return p;
}

}  // namespace vktest
