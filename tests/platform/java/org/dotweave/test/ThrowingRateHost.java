package org.dotweave.test;

// A host whose rating call fails on the Java side.
public class ThrowingRateHost {
    public static void openRate() {
        throw new IllegalStateException("no store on this device");
    }
}
