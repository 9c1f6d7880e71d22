// Whether every node of a tree reports its own class as its kind (what state dumps name).
#pragma once

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/node.h"

// The class of a node as the C++ runtime names it, namespaces dropped.
inline std::string runtimeClassName(const engine::Node& node) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : typeid(node).name();
    std::free(demangled);
    size_t cut = name.rfind("::");
    return cut == std::string::npos ? name : name.substr(cut + 2);
}

inline void expectEveryNodeNamesItself(const engine::Node& root, const std::string& where) {
    EXPECT_EQ(root.kind(), runtimeClassName(root)) << where << ": a node class names its base";
    for (const engine::Node* child : root.getChildren()) {
        expectEveryNodeNamesItself(*child, where);
    }
}
