# The JDK whose javac is on the path: its jni.h for the host bridge, its libjvm for the tests.
if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
    find_program(DOTWEAVE_JAVAC javac REQUIRED)
    file(REAL_PATH ${DOTWEAVE_JAVAC} _dotweave_javac)
    cmake_path(GET _dotweave_javac PARENT_PATH _dotweave_java_bin)
    cmake_path(GET _dotweave_java_bin PARENT_PATH JAVA_HOME)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
