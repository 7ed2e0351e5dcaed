// The script of the diagram frame's page: loads Mermaid in the frame's own window, where the
// host page picks it up once the frame has loaded.
import mermaid from "mermaid";
import type { MermaidFrameWindow } from "./mermaid-frame";

(window as MermaidFrameWindow).qmMermaid = mermaid;
